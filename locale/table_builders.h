// Turns the readable form of a locale table into its delivered bytes, at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrune::locale {

// Little-endian 16-bit numbers.
template <size_t COUNT>
consteval std::array<uint8_t, 2 * COUNT> Numbers(const std::array<uint16_t, COUNT>& numbers) {
  std::array<uint8_t, 2 * COUNT> bytes{};
  for (size_t i = 0; i < COUNT; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(numbers[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(numbers[i] >> 8);
  }
  return bytes;
}

// One row of numbers for each byte value.
template <size_t COLUMNS>
consteval auto Rows(std::array<uint16_t, COLUMNS> (*row_of)(uint8_t)) {
  std::array<uint16_t, 256 * COLUMNS> numbers{};
  for (size_t byte = 0; byte < 256; ++byte) {
    const auto row = row_of(static_cast<uint8_t>(byte));
    for (size_t i = 0; i < COLUMNS; ++i) numbers[byte * COLUMNS + i] = row[i];
  }
  return Numbers(numbers);
}

// NUL-terminated texts, and an empty one at the end. In `TEXTS`, each is followed by `terminator`.
template <const std::string_view& TEXTS>
consteval std::array<uint8_t, TEXTS.size() + 1> List(char terminator = '|') {
  std::array<uint8_t, TEXTS.size() + 1> bytes{};
  for (size_t i = 0; i < TEXTS.size(); ++i) {
    if (TEXTS[i] != terminator) bytes[i] = static_cast<uint8_t>(TEXTS[i]);
  }
  return bytes;
}

}  // namespace kestrune::locale
