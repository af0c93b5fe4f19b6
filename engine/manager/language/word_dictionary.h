// The frequent words that stored text names by a single code.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/manager/language/paged_hash_table.h"
#include "engine/manager/language/text_model.h"

namespace kestrune::engine {

class Language;
class PageStore;

// Writes the text model and the dictionary of the new infobase in `store`, from the locale library
// of `code`. Raises message 8 when the library or a table is missing.
void BuildWordDictionary(PageStore& store, std::string_view code, uint16_t table_set);

// A dictionary never changes, so it is read whole, once: it pins nothing and may outlive the store.
class WordDictionary {
 public:
  // What a code stands for: a word, a literal byte, a marker or nothing.
  struct alignas(4) Entry {
    std::array<char, TextModel::MAX_WORD_WIDTH> letters;  // Padded, to be copied in one move.
    uint8_t length;
    uint8_t marker_bit;
    bool is_word;
    uint8_t letters_are;  // For a word: what every one of its letters is, as bits below.
  };
  // A letter belongs to words in either case; it lowers alike from either case.
  static constexpr uint8_t ALWAYS_IN_WORD = 1;
  static constexpr uint8_t SAME_IN_EVERY_FORM = 2;

  static constexpr uint8_t MarkerBit(uint16_t marker) { return 1 << (marker - MARKER_NO_BLANK); }

  // The dictionary of the infobase in `store`, whose letters are those of `language`. Raises
  // message 23 when it holds no words.
  static WordDictionary Open(PageStore& store, const Language& language);

  const TextModel& Model() const { return model_; }
  size_t WordWidth() const { return word_width_; }
  size_t WordCount() const { return word_count_; }

  // Two tables by code, one behind the other and of the same size: the literals, and the words.
  std::span<const Entry> Entries() const { return entries_; }
  size_t TableSize() const { return table_size_; }

  // `code` is 1 to WordCount().
  std::string_view WordOfCode(uint16_t code) const {
    const Entry& entry = entries_[table_size_ + code];
    return {entry.letters.data(), entry.length};
  }

  // The code of the word that the first WordWidth() bytes of `text` spell.
  std::optional<uint16_t> CodeOfWord(std::string_view text) const;

 private:
  WordDictionary(TextModel model, std::vector<Entry> entries, PagedHashTable codes);

  std::optional<uint16_t> FindWord(std::string_view key) const;

  TextModel model_;
  size_t word_width_;
  size_t word_count_;
  size_t table_size_;
  std::vector<Entry> entries_;
  PagedHashTable codes_;
};

}  // namespace kestrune::engine
