#include "gateway/base/markup.h"

#include <cstdint>

#include "platform/system/ascii.h"

namespace kestrune::gateway {
namespace {

constexpr size_t MAX_QUERY_SIZE = 1021;
constexpr std::string_view HARMLESS_SIGNS = "-._~/:@,;{}[]()*!+=$";
constexpr std::string_view HEX_DIGITS = "0123456789ABCDEF";

// A character that is no digit counts with its own code.
int HexValue(char c) {
  const size_t digit = HEX_DIGITS.find(UpperAscii(c));
  return digit != HEX_DIGITS.npos ? static_cast<int>(digit) : static_cast<uint8_t>(c);
}

// Browsers turn a backslash into a slash.
bool StaysInLink(char c) {
  return c == '*' || IsAsciiDigit(c) || (c >= 'A' && c <= 'y' && c != '\\');
}

}  // namespace

void Url::AppendCode(char mark, char c) {
  const auto code = static_cast<uint8_t>(c);
  text_ += {mark, HEX_DIGITS[code / 16], HEX_DIGITS[code % 16]};
}

void Url::AppendEscaped(std::string_view text) {
  for (const char c : text) {
    if (IsAsciiLetterOrDigit(c) || HARMLESS_SIGNS.find(c) != HARMLESS_SIGNS.npos) {
      text_ += c;
    } else {
      AppendCode('%', c);
    }
  }
}

Url EncodeForLink(std::string_view text) {
  Url url;
  for (const char c : text) {
    if (url.text_.size() >= MAX_QUERY_SIZE) break;
    if (c == ' ' || c == '\t') {
      url.text_ += '+';
    } else if (StaysInLink(c)) {
      url.text_ += c;
    } else {
      url.AppendCode('!', c);
    }
  }
  return url;
}

std::string DecodeQuery(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size() && decoded.size() < MAX_QUERY_SIZE; ++i) {
    const auto code = static_cast<uint8_t>(text[i]);
    if (code == '%' || code == '!') {
      const std::string_view digits = text.substr(i + 1, 2);
      if (digits.empty()) break;
      const int low = digits.size() == 2 ? HexValue(digits[1]) : 0;
      decoded += static_cast<char>(HexValue(digits[0]) * 16 + low);
      i += digits.size();
    } else if (code >= ' ' && code < 0x80) {
      decoded += code == '+' ? ' ' : text[i];
    }
  }
  // The client library would see no more of it than this.
  return decoded.substr(0, decoded.find('\0'));
}

}  // namespace kestrune::gateway
