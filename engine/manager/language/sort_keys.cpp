// A Language's sort keys.
//
//   | primary weights, first letter first | secondary weights, last letter first |
//
// Every secondary weight is below every primary one, so accents decide only between texts whose
// letters agree. Default secondary weights at the end of the key are dropped: most words have none.
#include <algorithm>

#include "engine/manager/language/language.h"

namespace kestrune::engine {
namespace {

constexpr size_t MAX_UNITS = 126;
constexpr uint8_t CONTRACTION_WEIGHT = 255;  // Puts a pair of letters behind its first letter.
// Takes the place of a weight for which the chains hold no character.
constexpr uint8_t UNKNOWN_CHARACTER = '?';

// What one character can add to the primary part, and to the secondary part.
constexpr size_t MAX_PRIMARY_BYTES = 3;
constexpr size_t MAX_SECONDARY_BYTES = 2;

// False at the end of the text, where no partner can follow. The cast lets characters above 127
// compare equal where char is signed.
bool Follows(std::string_view text, size_t at, uint8_t partner) {
  return at + 1 < text.size() && static_cast<uint8_t>(text[at + 1]) == partner;
}

}  // namespace

// The result points into `buffer` and lasts no longer than its contents. Encoding stops at a NUL,
// at MAX_UNITS, or when a character's primary bytes might not fit.
std::string_view Language::EncodeSortKey(std::string_view text, SortKeyBuffer& buffer) const {
  const SortMarks marks = sort_marks_;
  size_t size = 0, units = 0, at = 0;
  bool all_default = true;
  for (; at < text.size() && text[at] != '\0' && units < MAX_UNITS; ++at) {
    if (size + MAX_PRIMARY_BYTES > buffer.size()) break;
    const Collation letter = collation_[static_cast<uint8_t>(text[at])];
    uint8_t secondary = letter.secondary;
    // Looks at the table's own weight, before a contraction replaces it below, so a text with a
    // contraction letter gets its secondary part.
    all_default &= secondary == marks.default_secondary;
    if (letter.primary != 0) buffer[size++] = static_cast<char>(letter.primary);
    if (secondary == marks.expansion) {
      // An expansion sorts as two letters. Here `partner` is already a weight and goes into the
      // key as it is.
      buffer[size++] = static_cast<char>(letter.partner);
      ++units;
    }
    if (secondary == marks.contraction && Follows(text, at, letter.partner)) {
      buffer[size++] = static_cast<char>(CONTRACTION_WEIGHT);
      secondary = marks.default_secondary;
      // Skips the partner, whose place in the primary part CONTRACTION_WEIGHT has taken.
      ++at;
    }
    if (secondary != 0) ++units;
  }
  // `at` counts the characters whose primary weights were written, so both parts cover the same
  // stretch of text.
  if (!all_default) size = AppendSecondaryWeights(text.substr(0, at), buffer, size);
  return {buffer.data(), size};
}

// Returns the end of the key, which may lie before the last byte written. For three plain letters
// with an accent on the second only, it writes default, accent, default and ends the key after the
// accent: three primary and two secondary bytes.
size_t Language::AppendSecondaryWeights(std::string_view text, SortKeyBuffer& buffer,
                                        size_t size) const {
  size_t key_end = size;
  for (size_t at = text.size(); at-- > 0 && size + MAX_SECONDARY_BYTES <= buffer.size();) {
    const Collation letter = collation_[static_cast<uint8_t>(text[at])];
    uint8_t secondary = letter.secondary;
    if (secondary == sort_marks_.expansion) {
      // The second half of the expansion comes first, as this part runs backwards; the mark itself
      // follows below.
      buffer[size++] = static_cast<char>(sort_marks_.default_secondary);
    }
    // Without its partner a contraction letter is an ordinary one. With it, the mark is kept, and
    // DecodeSortKey finds the letter by it.
    if (secondary == sort_marks_.contraction && !Follows(text, at, letter.partner)) {
      secondary = sort_marks_.default_secondary;
    }
    if (secondary != 0) buffer[size++] = static_cast<char>(secondary);
    if (secondary != sort_marks_.default_secondary) key_end = size;
  }
  return key_end;
}

std::string Language::EncodeSortKey(std::string_view text) const {
  SortKeyBuffer buffer;
  return std::string(EncodeSortKey(text, buffer));
}

// The key has no divider: the first weight below `lowest_primary` starts the secondary part.
std::string Language::DecodeSortKey(std::string_view key) const {
  const ByteView bytes = AsBytes(key.substr(0, key.find('\0')));
  const auto is_secondary = [this](uint8_t weight) { return weight < sort_marks_.lowest_primary; };
  const ByteView primaries(bytes.begin(), std::ranges::find_if(bytes, is_secondary));
  const ByteView secondaries = bytes.subspan(primaries.size());

  std::string text;
  for (size_t unit = 0; unit < primaries.size(); ++unit) {
    // Pairs the two parts from opposite ends. With three primaries and two secondaries, the first
    // letter looks for secondaries[2], finds the part too short and takes the default that was
    // dropped.
    const size_t from_end = primaries.size() - 1 - unit;
    const uint8_t secondary =
        from_end < secondaries.size() ? secondaries[from_end] : sort_marks_.default_secondary;
    const uint8_t character = CharacterOf(primaries[unit], secondary);
    const Collation& letter = collation_[character];
    text += static_cast<char>(character);
    if (secondary == sort_marks_.expansion) {
      // The next primary weight is the other half of this same character.
      ++unit;
    } else if (letter.secondary == sort_marks_.contraction && from_end > 0 &&
               primaries[unit + 1] == CONTRACTION_WEIGHT) {
      text += static_cast<char>(CharacterOf(letter.partner, sort_marks_.default_secondary));
      ++unit;
    }
  }
  return text;
}

uint8_t Language::CharacterOf(uint8_t primary, uint8_t secondary) const {
  uint8_t character = FindInChain(primary, secondary);
  // A contraction letter that stood alone was encoded with the default secondary weight, but the
  // table lists it under the contraction mark.
  if (character == 0) character = FindInChain(primary, sort_marks_.contraction);
  return character != 0 ? character : UNKNOWN_CHARACTER;
}

// Here the table is entered by weight, not by character: the record at `primary` heads a chain,
// each record naming one character and the next record. A link of 0 ends the chain, and a result
// of 0 means not found.
uint8_t Language::FindInChain(uint8_t primary, uint8_t secondary) const {
  const Collation* record = &collation_[primary];
  // Counted, since the links of a damaged page may run in a circle.
  for (size_t steps = 0; steps < collation_.size(); ++steps) {
    const Collation& candidate = collation_[record->chain_character];
    if (candidate.primary == primary && candidate.secondary == secondary) {
      return record->chain_character;
    }
    if (record->chain_link == 0) break;
    record = &collation_[record->chain_link];
  }
  return 0;
}

std::string_view Language::NormaliseWord(std::string_view word, SortKeyBuffer& buffer) const {
  if (has_sort_keys_) return EncodeSortKey(word, buffer);
  // The lower-case form has no other bound, so the word is cut to what the buffer can hold.
  word = word.substr(0, buffer.size());
  std::ranges::transform(word, buffer.begin(), [this](uint8_t byte) { return Lower(byte); });
  return {buffer.data(), word.size()};
}

std::string Language::NormaliseWord(std::string_view word) const {
  SortKeyBuffer buffer;
  return std::string(NormaliseWord(word, buffer));
}

// Without sort keys the key is the lower-case word itself, so the capitals do not come back.
std::string Language::WordOfKey(std::string_view key) const {
  return has_sort_keys_ ? DecodeSortKey(key) : std::string(key);
}

}  // namespace kestrune::engine
