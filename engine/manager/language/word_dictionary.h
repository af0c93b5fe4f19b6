// The frequent words that stored text names by a single code.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/manager/language/paged_hash_table.h"
#include "engine/manager/language/text_model.h"

namespace kestrune::engine {

class PageStore;

// Writes the text model and the dictionary of the new infobase in `store`, from the locale library
// of `code`. Raises message 8 when the library or a table is missing.
void BuildWordDictionary(PageStore& store, std::string_view code, uint16_t table_set);

// A dictionary never changes, so it is read whole, once: it pins nothing and may outlive the store.
class WordDictionary {
 public:
  // A word, padded so that it can be copied in one move.
  struct Entry {
    std::array<char, TextModel::MAX_WORD_WIDTH> letters;
    uint8_t length;
  };

  // The dictionary of the infobase in `store`. Raises message 23 when it holds no words.
  static WordDictionary Open(PageStore& store);

  const TextModel& Model() const { return model_; }
  size_t WordWidth() const { return word_width_; }
  size_t WordCount() const { return entries_.size() - 1; }

  // `code` is 1 to WordCount().
  const Entry& EntryOfCode(uint16_t code) const { return entries_[code]; }
  std::string_view WordOfCode(uint16_t code) const {
    return {entries_[code].letters.data(), entries_[code].length};
  }

  // The code of the word that the first WordWidth() bytes of `text` spell.
  std::optional<uint16_t> CodeOfWord(std::string_view text) const;

 private:
  WordDictionary(TextModel model, std::vector<Entry> entries, PagedHashTable codes);

  TextModel model_;
  size_t word_width_;
  std::vector<Entry> entries_;  // By code; the first is not used.
  PagedHashTable codes_;
};

}  // namespace kestrune::engine
