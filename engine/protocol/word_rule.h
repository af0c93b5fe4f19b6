// The rule that says which bytes of a text form words. The text coder, the word index, the phrase
// matchers and the client's hit marks all use this one rule, so that they agree.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/system/bytes.h"

namespace kestrune::protocol {

// Works from a locale's character classes: one row for each byte value.
//
//   0       1      2               3               4       5
//   | class | after | between, left | between, right | before | unused |
//
// A byte belongs to a word when the class of the byte before it meets `after`, when the class of
// the byte behind it meets `before`, or when both neighbours meet their `between` masks. So a
// letter always belongs, and an apostrophe only between two letters.
class WordRule {
 public:
  static constexpr size_t ROW_SIZE = 6;
  static constexpr size_t TABLE_SIZE = 256 * ROW_SIZE;

  // The class that is taken to stand before the first byte of a word.
  static constexpr uint8_t SEPARATOR_CLASS = 1;

  // A rule under which nothing is a word.
  WordRule() = default;

  // Copies the TABLE_SIZE bytes of `character_classes`.
  explicit WordRule(ByteView character_classes) {
    uint8_t common_bits = SEPARATOR_CLASS;
    for (size_t byte = 0; byte < rows_.size(); ++byte) {
      const ByteView row = Slice(character_classes, byte * ROW_SIZE, ROW_SIZE);
      rows_[byte] = {row[0], row[1], row[2], row[3], row[4]};
      common_bits &= row[0];
    }
    std::ranges::transform(rows_, membership_.begin(), [common_bits](const Row& row) {
      if (row.after & common_bits) return Membership::ALWAYS;
      const bool possible = row.after || row.before || (row.between_left && row.between_right);
      return possible ? Membership::BY_NEIGHBOURS : Membership::NEVER;
    });
  }

  // Whether `byte` belongs to a word where it stands between `previous` and `next`. Pass 0 for a
  // neighbour beyond either end of the text.
  bool IsWordByte(uint8_t previous, uint8_t byte, uint8_t next) const {
    return Belongs(rows_[previous].class_bits, byte, next);
  }

  bool IsNeverInWord(uint8_t byte) const { return membership_[byte] == Membership::NEVER; }

  // Whether `byte` belongs to no word where `next` follows it, whatever stands before it.
  bool IsNeverInWordBefore(uint8_t byte, uint8_t next) const {
    const Row& row = rows_[byte];
    const uint8_t next_class = rows_[next].class_bits;
    return membership_[byte] == Membership::NEVER ||
           (row.after == 0 && !(next_class & row.before) &&
            !(row.between_left && next_class & row.between_right));
  }
  bool IsAlwaysInWord(uint8_t byte) const { return membership_[byte] == Membership::ALWAYS; }

  // A copy in which each of `wildcards` belongs to every word and joins its neighbours as any byte
  // of a word would, so that a pattern is parted where the words that it stands for are.
  WordRule WithWildcards(std::string_view wildcards) const {
    uint8_t word_classes = 0;
    for (size_t byte = 0; byte < rows_.size(); ++byte) {
      if (membership_[byte] == Membership::ALWAYS) word_classes |= rows_[byte].class_bits;
    }
    WordRule rule = *this;
    for (const char wildcard : wildcards) {
      const auto byte = static_cast<uint8_t>(wildcard);
      rule.rows_[byte] = {word_classes, ALL_CLASSES, 0, 0, 0};
      rule.membership_[byte] = Membership::ALWAYS;
    }
    return rule;
  }

  // The length of the word that `text` starts with, at most `limit`; 0 when it starts with none.
  size_t WordLength(ByteView text, size_t limit = SIZE_MAX) const {
    const size_t end = std::min(text.size(), limit);
    size_t length = 0;
    for (; length < end; ++length) {
      const Membership membership = membership_[text[length]];
      if (membership == Membership::ALWAYS) continue;
      if (membership == Membership::NEVER) break;
      const uint8_t previous_class = length ? rows_[text[length - 1]].class_bits : SEPARATOR_CLASS;
      const uint8_t next = length + 1 < text.size() ? text[length + 1] : 0;
      if (!Belongs(previous_class, text[length], next)) break;
    }
    return length;
  }

  // Calls `word` with the offset and the length of each word of `text`, as the index cuts them:
  // a byte that begins no word is passed over, and the next word begins after it.
  template <typename Word>
  void ForEachWord(ByteView text, Word&& word) const {
    for (size_t at = 0; at < text.size();) {
      const size_t length = WordLength(text.subspan(at));
      if (length == 0) {
        ++at;
        continue;
      }
      word(at, length);
      at += length;
    }
  }

 private:
  struct Row {
    uint8_t class_bits, after, between_left, between_right, before;
  };

  static constexpr uint8_t ALL_CLASSES = 0xFF;

  // Most bytes are decided without a look at their neighbours.
  enum class Membership : uint8_t { NEVER, ALWAYS, BY_NEIGHBOURS };

  bool Belongs(uint8_t previous_class, uint8_t byte, uint8_t next) const {
    const Row& row = rows_[byte];
    const uint8_t next_class = rows_[next].class_bits;
    return (previous_class & row.after) || (next_class & row.before) ||
           ((previous_class & row.between_left) && (next_class & row.between_right));
  }

  std::array<Row, 256> rows_{};
  std::array<Membership, 256> membership_{};
};

}  // namespace kestrune::protocol
