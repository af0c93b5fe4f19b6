/*
 * Compares patterns with texts byte for byte, with ASCII case folded, or with query escapes
 * honoured, through one template whose syntax is fixed at compile time. The helpers for terms find
 * escapes by the same test as the matcher, so all of them agree on which wildcards are real. No
 * state is kept between calls.
 */
#include "engine/protocol/wildcard.h"

#include "platform/system/ascii.h"

namespace kestrune::protocol {
namespace {

enum class Syntax { EXACT, FOLDED, TERM };

bool IsWildcard(char c) { return c == '*' || c == '?'; }

// The query language reserves two more characters, and escapes them like the wildcards.
bool IsReserved(char c) { return IsWildcard(c) || c == '$' || c == '%'; }

bool IsEscape(std::string_view term, size_t at) {
  return term[at] == '\\' && at + 1 < term.size() && IsReserved(term[at + 1]);
}

uint8_t ByteAt(std::string_view text, size_t at) { return at < text.size() ? text[at] : 0; }

// Only the last star is ever retried: all that stands before it has matched already.
template <Syntax SYNTAX>
int16_t Match(std::string_view pattern, std::string_view text) {
  // Where the character that the pattern has at `at` is written.
  const auto literal_at = [pattern](size_t at) {
    return SYNTAX == Syntax::TERM && at < pattern.size() && IsEscape(pattern, at) ? at + 1 : at;
  };
  const auto equal = [](char a, char b) {
    return SYNTAX == Syntax::FOLDED ? UpperAscii(a) == UpperAscii(b) : a == b;
  };

  size_t p = 0, t = 0;
  size_t after_star = 0, resume = 0;  // 0 until a star is met.
  bool wildcard_seen = false;
  while (t < text.size()) {
    if (ByteAt(pattern, p) == '*') {
      if (++p == pattern.size()) return 0;
      wildcard_seen = true;
      after_star = p;
      resume = t + 1;
    } else if (ByteAt(pattern, p) == '?') {
      wildcard_seen = true;
      ++p;
      ++t;
    } else if (p < pattern.size() && equal(pattern[literal_at(p)], text[t])) {
      p = literal_at(p) + 1;
      ++t;
    } else if (after_star != 0 && resume < text.size()) {
      // The last star takes one more character and the rest is tried again: "*ab" on "aab" fails
      // at the second 'a', then matches from offset 1.
      p = after_star;
      t = resume++;
    } else {
      break;
    }
  }
  while (ByteAt(pattern, p) == '*') ++p;
  if (p == pattern.size() && t == text.size()) return 0;
  if (wildcard_seen) return WILDCARD_MISMATCH;
  // Both bytes are unsigned, so the answer stays within -255 to 255 and cannot be taken for
  // WILDCARD_MISMATCH: "abc" against "abd" gives 99 - 100 = -1.
  return static_cast<int16_t>(ByteAt(pattern, literal_at(p)) - ByteAt(text, t));
}

size_t FirstWildcard(std::string_view term) {
  // An escape is stepped over as a pair, so for "a\*b*" the answer is 4, not 2.
  for (size_t at = 0; at < term.size(); at += IsEscape(term, at) ? 2 : 1) {
    if (IsWildcard(term[at])) return at;
  }
  return term.size();
}

}  // namespace

int16_t MatchWildcard(std::string_view pattern, std::string_view text) {
  return Match<Syntax::EXACT>(pattern, text);
}

int16_t MatchWildcardFolded(std::string_view pattern, std::string_view text) {
  return Match<Syntax::FOLDED>(pattern, text);
}

int16_t MatchTermPattern(std::string_view term, std::string_view text) {
  return Match<Syntax::TERM>(term, text);
}

bool TermHasWildcard(std::string_view term) { return FirstWildcard(term) < term.size(); }

std::string UnescapeTerm(std::string_view term) {
  std::string text;
  for (size_t at = 0; at < term.size(); ++at) {
    // Two backslashes and a star lose just the second backslash, since the first has no reserved
    // character behind it.
    if (!IsEscape(term, at)) text += term[at];
  }
  return text;
}

std::string TermLiteralPrefix(std::string_view term) {
  return UnescapeTerm(term.substr(0, FirstWildcard(term)));
}

}  // namespace kestrune::protocol
