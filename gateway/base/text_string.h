#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/base/gateway_heap.h"

namespace kestrune::gateway {

enum class LetterCase { INCLUDED, IGNORED };

// A text on the gateway's heap, with the rules by which the gateway compares and splits texts.
class TextString {
 public:
  static constexpr size_t NOWHERE = std::string_view::npos;
  static constexpr size_t WHOLE = std::string_view::npos;

  TextString(std::string_view text = {}) : text_(text) {}

  operator std::string_view() const { return text_; }
  const char* CString() const { return text_.c_str(); }
  size_t Length() const { return text_.size(); }

  void Append(std::string_view text) { text_ += text; }
  // Inserts when `count` is 0.
  void Replace(size_t start, size_t count, std::string_view text) {
    text_.replace(start, count, text);
  }
  void Lower();
  void Upper();

  // The difference of the first two characters that differ, among the first `count`.
  int Compare(std::string_view other, LetterCase letter_case, size_t count = WHOLE) const;
  size_t Find(std::string_view text, size_t from = 0) const { return text_.find(text, from); }
  size_t FindAnyOf(std::string_view characters, size_t from = 0) const {
    return text_.find_first_of(characters, from);
  }

  // The next run of characters that are no delimiters, from `position` on, which moves past it.
  std::optional<std::string_view> NextToken(size_t& position, std::string_view delimiters) const;
  std::vector<std::string> Tokens(std::string_view delimiters) const;

  // As much as fits before a closing NUL.
  void CopyOut(std::span<char> buffer) const;

 private:
  std::basic_string<char, std::char_traits<char>, GatewayAllocator<char>> text_;
};

// The number, with an optional sign, that `text` begins with after any blanks; 0 when there is
// none. One that is too large becomes the largest.
int64_t LeadingNumber(std::string_view text);
int32_t LeadingInt32(std::string_view text);

}  // namespace kestrune::gateway
