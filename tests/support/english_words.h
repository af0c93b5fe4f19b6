// The English word rule, written apart from the engine's so that the tests and the benchmark can
// judge what it finds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrune::test {

// A letter of Windows-1252 in either case: a to z and the accented letters, but for × and ÷.
inline bool IsEnglishLetter(char c) {
  const auto byte = static_cast<unsigned char>(c | 0x20);
  return (byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte != 0xF7);
}

// The words of a text, in lower case: "king's", "3.14", "e.g" and "a-4" are one word each;
// "well-known" is two. A word is cut after 127 bytes, which is all that the engine's word buffer
// holds.
inline std::vector<std::string> EnglishWords(std::string_view text) {
  constexpr size_t MAX_WORD = 127;
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto is_letter_or_digit = [&](char c) { return IsEnglishLetter(c) || is_digit(c); };
  const auto lower = [](char c) {
    return IsEnglishLetter(c) && c != '\xDF' ? static_cast<char>(c | 0x20) : c;
  };
  const auto belongs_to_word = [&](char previous, char c, char next) {
    switch (c) {
      case '\'': return IsEnglishLetter(previous) && IsEnglishLetter(next);
      case '-': return is_digit(previous) || is_digit(next);
      case '.':
      case ',': return is_digit(next) || (is_letter_or_digit(previous) && IsEnglishLetter(next));
      default: return is_letter_or_digit(c);
    }
  };

  std::vector<std::string> words;
  std::string word;
  for (size_t i = 0; i <= text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : ' ';
    const bool belongs =
        i < text.size() && belongs_to_word(word.empty() ? ' ' : word.back(), text[i], next);
    if (belongs) word += lower(text[i]);
    if (word.empty() || (belongs && word.size() < MAX_WORD)) continue;
    words.push_back(word);
    word.clear();
  }
  return words;
}

}  // namespace kestrune::test
