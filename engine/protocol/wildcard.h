// Patterns in which '*' stands for any run of characters and '?' for any one character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune::protocol {

inline constexpr std::string_view WILDCARDS = "*?";

inline bool HasWildcard(std::string_view pattern) {
  return pattern.find_first_of(WILDCARDS) != std::string_view::npos;
}

// The answer of a match that failed after the pattern had met a wildcard.
inline constexpr int16_t WILDCARD_MISMATCH = INT16_MIN;

// 0 when `text` matches, or WILDCARD_MISMATCH, or else the pattern's byte less the text's byte at
// the first difference (an end counts as byte 0), which tells an ordered scan where it stands.
int16_t MatchWildcard(std::string_view pattern, std::string_view text);

// The same, taking a to z as equal to A to Z.
int16_t MatchWildcardFolded(std::string_view pattern, std::string_view text);

// The terms of a query know an escape as well: "\*" and "\?" stand for the characters themselves,
// as do "\$" and "\%". A backslash before anything else is an ordinary character.

// MatchWildcard for a query term.
int16_t MatchTermPattern(std::string_view term, std::string_view text);

// Whether `term` holds a wildcard that is not escaped.
bool TermHasWildcard(std::string_view term);

std::string UnescapeTerm(std::string_view term);

// What `term` spells out before its first wildcard, with the escapes undone: all of it when it has
// no wildcard.
std::string TermLiteralPrefix(std::string_view term);

}  // namespace kestrune::protocol
