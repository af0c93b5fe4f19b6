#include "platform/system/code_page.h"

#include <bit>
#include <cstdint>
#include <optional>

namespace kestrune::platform {
namespace {

// The characters of the bytes 0x80 to 0x9F. Every other byte is the character of its own number.
constexpr uint8_t FIRST_SPECIAL = 0x80;
constexpr std::u32string_view SPECIALS = U"€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ";

bool IsSpecial(char32_t c) { return c >= FIRST_SPECIAL && c < FIRST_SPECIAL + SPECIALS.size(); }

// Takes one character from `text`; nothing, and the bytes that began it, when it is malformed.
std::optional<char32_t> TakeCharacter(std::string_view& text) {
  const auto lead = static_cast<uint8_t>(text.front());
  text.remove_prefix(1);
  const int length = std::countl_one(lead);
  if (length == 0) return lead;
  if (length == 1 || length > 4) return std::nullopt;

  char32_t c = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if (text.empty() || (text.front() & 0xC0) != 0x80) return std::nullopt;
    c = c << 6 | (text.front() & 0x3F);
    text.remove_prefix(1);
  }
  constexpr char32_t SMALLEST_OF_LENGTH[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < SMALLEST_OF_LENGTH[length]) return std::nullopt;
  return c;
}

std::optional<char> ByteOf(char32_t c) {
  if (c <= 0xFF && !IsSpecial(c)) return static_cast<char>(c);
  const size_t index = SPECIALS.find(c);
  if (index == std::u32string_view::npos) return std::nullopt;
  return static_cast<char>(FIRST_SPECIAL + index);
}

}  // namespace

bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    if (!TakeCharacter(text)) return false;
  }
  return true;
}

std::string ToUtf8(std::string_view text) {
  std::string result;
  const auto put = [&](char32_t byte) { result += static_cast<char>(byte); };
  for (const uint8_t byte : text) {
    const char32_t c = IsSpecial(byte) ? SPECIALS[byte - FIRST_SPECIAL] : byte;
    if (c < 0x80) {
      put(c);
      continue;
    }
    if (c < 0x800) {
      put(0xC0 | c >> 6);
    } else {
      put(0xE0 | c >> 12);
      put(0x80 | (c >> 6 & 0x3F));
    }
    put(0x80 | (c & 0x3F));
  }
  return result;
}

std::string FromUtf8(std::string_view text, size_t* lost) {
  std::string result;
  result.reserve(text.size());
  while (!text.empty()) {
    const auto c = TakeCharacter(text);
    const auto byte = c ? ByteOf(*c) : std::nullopt;
    if (!byte && lost != nullptr) ++*lost;
    result += byte.value_or('?');
  }
  return result;
}

}  // namespace kestrune::platform
