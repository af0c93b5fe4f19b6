#include "gateway/base/text_string.h"

#include <algorithm>

#include "platform/system/ascii.h"

namespace kestrune::gateway {

void TextString::Lower() { std::ranges::transform(text_, text_.begin(), LowerAscii); }

void TextString::Upper() { std::ranges::transform(text_, text_.begin(), UpperAscii); }

int TextString::Compare(std::string_view other, LetterCase letter_case, size_t count) const {
  const auto code_at = [letter_case](std::string_view text, size_t index) -> uint8_t {
    if (index >= text.size()) return 0;
    return letter_case == LetterCase::IGNORED ? UpperAscii(text[index]) : text[index];
  };
  count = std::min(count, std::max(text_.size(), other.size()));
  for (size_t i = 0; i < count; ++i) {
    if (const int difference = code_at(text_, i) - code_at(other, i)) return difference;
  }
  return 0;
}

std::optional<std::string_view> TextString::NextToken(size_t& position,
                                                      std::string_view delimiters) const {
  const size_t start = text_.find_first_not_of(delimiters, position);
  if (start == NOWHERE) return std::nullopt;
  position = std::min(FindAnyOf(delimiters, start), Length());
  return std::string_view(text_).substr(start, position - start);
}

std::vector<std::string> TextString::Tokens(std::string_view delimiters) const {
  std::vector<std::string> tokens;
  for (size_t position = 0; const auto token = NextToken(position, delimiters);) {
    tokens.emplace_back(*token);
  }
  return tokens;
}

void TextString::CopyOut(std::span<char> buffer) const {
  buffer[text_.copy(buffer.data(), buffer.size() - 1)] = '\0';
}

int64_t LeadingNumber(std::string_view text) {
  text = Trim(text);
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  int64_t number = 0;
  for (size_t i = 0; i < text.size() && IsAsciiDigit(text[i]); ++i) {
    number = std::min<int64_t>(number * 10 + (text[i] - '0'), UINT32_MAX);
  }
  return negative ? -number : number;
}

int32_t LeadingInt32(std::string_view text) {
  return static_cast<int32_t>(std::clamp<int64_t>(LeadingNumber(text), INT32_MIN, INT32_MAX));
}

}  // namespace kestrune::gateway
