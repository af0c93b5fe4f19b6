// What an infobase keeps of its locale for coding and indexing text: the literal codes, the
// character classes, the shape of the word dictionary, and the names of what it starts out with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/protocol/word_rule.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {

struct CreationTables;

// The symbols of the text coder are the byte values and these markers, which qualify the next word.
enum TextMarker : uint16_t { MARKER_NO_BLANK = 256, MARKER_CAPITALISED, MARKER_CAPITALS };

// A copy of the text model page.
//
//   0        8       10      12           16           20                540
//   | header | width | count | word table | hash table | symbol of code | code of symbol |
//   1058                2594    2622    2650     2678    2706
//   | character classes | Guest | Owner | Shadow | level |
class TextModel {
 public:
  static constexpr size_t SYMBOL_COUNT = 259;
  static constexpr size_t LITERAL_CODE_COUNT = 260;  // Code 0 is not a literal.
  static constexpr size_t MAX_WORD_WIDTH = 16;
  static constexpr size_t NAME_SIZE = 28;  // With its NUL.

  // The size of the dictionary and the first pages of its two tables.
  struct DictionaryShape {
    uint16_t word_width;
    uint16_t word_count;
    uint32_t word_table;
    uint32_t hash_table;
  };

  // Fills the body of a new text model page.
  static void Compose(ByteSpan page, const CreationTables& tables, const DictionaryShape& shape);

  explicit TextModel(ByteView page);

  DictionaryShape Shape() const;

  // `symbol` is below SYMBOL_COUNT, `code` below LITERAL_CODE_COUNT.
  uint16_t LiteralCode(uint16_t symbol) const { return code_of_symbol_[symbol]; }
  uint16_t Symbol(uint16_t code) const { return symbol_of_code_[code]; }

  // 256 rows of six bytes, as protocol::WordRule draws them.
  ByteView CharacterClasses() const;
  const protocol::WordRule& Rule() const { return rule_; }

  std::string_view GuestName() const;
  std::string_view OwnerName() const;
  std::string_view ShadowName() const;
  std::string_view DefaultLevelName() const;

 private:
  std::string_view Name(size_t offset) const;

  Bytes page_;
  protocol::WordRule rule_;
  std::array<uint16_t, SYMBOL_COUNT> code_of_symbol_;
  std::array<uint16_t, LITERAL_CODE_COUNT> symbol_of_code_;
};

}  // namespace kestrune::engine
