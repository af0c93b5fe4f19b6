// The locale of one infobase: collation, case maps, month names, punctuation and pictures. It is
// copied from a locale library when the infobase is created and kept in a page of the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/manager/language/picture_records.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {

class PageStore;

// Room for any sort key: 127 primary weights and as many secondary ones.
using SortKeyBuffer = std::array<char, 256>;

// The punctuation of numbers and times.
struct NumberMarks {
  char thousands;
  char decimal;
  char percent;
  char hour_minute;
  char minute_second;
  bool minus_after;
  std::string_view currency;
};

// Immutable, and a copy of its page: it pins nothing and may outlive the store it was read from.
// Views that it hands out live as long as it does.
class Language {
 public:
  static constexpr int MONTH_COUNT = 12;
  static constexpr size_t MAX_PICTURES = 20;  // Of each kind.

  // Reads the tables of the locale library of `code`. Raises message 8 when the library or a table
  // is missing. `extra_separators` adds tokens to those that part words.
  static Language Load(std::string_view code, uint16_t table_set, uint32_t extra_separators);

  // The language of the infobase in `store`.
  static Language Read(PageStore& store);

  // Makes this the language of the new infobase in `store`.
  void Write(PageStore& store) const;

  uint16_t TableSet() const;

  // False when texts compare as plain bytes.

  // Bit n is set when the content token n parts words.
  uint32_t SeparatorMask() const;

  // A key that orders, as unsigned bytes, the way `text` collates. Case is lost, and so is whatever
  // follows the first 126 letters.
  std::string_view EncodeSortKey(std::string_view text, SortKeyBuffer& buffer) const;
  std::string EncodeSortKey(std::string_view text) const;

  // The text of a sort key, in lower case. A weight that no character has gives '?'.
  std::string DecodeSortKey(std::string_view key) const;

  // The form in which the index keeps a word or a name: its sort key, or without sort keys its
  // lower case.
  std::string_view NormaliseWord(std::string_view word, SortKeyBuffer& buffer) const;
  std::string NormaliseWord(std::string_view word) const;

  // The lower-case text of what NormaliseWord gave.
  std::string WordOfKey(std::string_view key) const;

  uint8_t Lower(uint8_t byte) const { return lower_[byte]; }
  uint8_t Upper(uint8_t byte) const { return upper_[byte]; }
  ByteView LowerCaseMap() const { return lower_; }
  std::string ToLower(std::string_view text) const;
  std::string ToUpper(std::string_view text) const;

  // The difference of the lower-case bytes where `a` and `b` first differ; 0 when they are equal.
  int CompareNoCase(std::string_view a, std::string_view b) const;

  // How many leading characters `a` and `b` share, ignoring case.
  size_t PrefixLengthNoCase(std::string_view a, std::string_view b) const;

  // 1 to 12 for a short or long month name in any case, else 0.
  int MonthNumber(std::string_view name) const;

  // In lower case; "ERR" outside 1 to 12.
  std::string_view ShortMonthName(int month) const;
  std::string_view LongMonthName(int month) const;

  std::string_view AmText() const;
  std::string_view PmText() const;
  NumberMarks Marks() const;

  // The compiled picture `index` (below MAX_PICTURES); the unused ones have a size word of 0.
  ByteView Picture(PictureKind kind, size_t index) const;

  // All MAX_PICTURES pictures of a kind as texts; the unused ones are empty.
  std::vector<std::string> GetPictureStrings(PictureKind kind) const;

 private:
  // How one byte value collates.
  struct Collation {
    uint8_t partner;  // The second letter of an expansion, or what completes a contraction.
    uint8_t primary;
    uint8_t secondary;
    uint8_t chain_character;  // By primary weight: the lower-case characters that have it.
    uint8_t chain_link;
  };

  struct SortMarks {
    uint8_t lowest_primary, expansion, contraction, default_secondary;
  };

  explicit Language(Bytes page);

  void ChainCharacters();
  std::string_view Text(size_t offset, size_t size) const;
  void CompilePictures(PictureKind kind, const std::vector<std::string>& texts);

  size_t AppendSecondaryWeights(std::string_view text, SortKeyBuffer& buffer, size_t size) const;
  uint8_t FindInChain(uint8_t primary, uint8_t secondary) const;  // 0: none.
  uint8_t CharacterOf(uint8_t primary, uint8_t secondary) const;

  Bytes page_;

  // What every word needs, unpacked from the page.
  bool has_sort_keys_;
  SortMarks sort_marks_;
  std::array<Collation, 256> collation_;
  std::array<uint8_t, 256> lower_;
  std::array<uint8_t, 256> upper_;
};

}  // namespace kestrune::engine
