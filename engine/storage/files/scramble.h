// The check words of an infobase file, and the disguise of the bytes that they cover.
//
// A check word runs over the bytes as they are stored:
//   crc = (crc << 8) ^ CRC16_TABLE[crc >> 8] ^ byte
#pragma once

#include <array>
#include <cstdint>

#include "engine/storage/pages/disk_page.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {

// The table of the CRC-16 with the reflected polynomial 0xA001.
inline constexpr std::array<uint16_t, 256> CRC16_TABLE = [] {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < table.size(); ++i) {
    unsigned value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ (value & 1 ? 0xA001 : 0);
    table[i] = static_cast<uint16_t>(value);
  }
  return table;
}();

constexpr uint16_t UpdateCrc(uint16_t crc, uint8_t byte) {
  return static_cast<uint16_t>((crc << 8) ^ CRC16_TABLE[crc >> 8] ^ byte);
}

// The values are those stored in the header.
enum class ScrambleMode : uint16_t {
  A = 0,  // Each byte is XORed with the low byte of the running check word.
  B = 1,  // Each byte is negated.
};

// Works from byte 4095 down to byte 2, starting from `seed`, and stores the check word at 0.
void ScramblePage(PageBytes page, ScrambleMode mode, uint16_t seed);
// False if the check word is wrong.
[[nodiscard]] bool UnscramblePage(PageBytes page, ScrambleMode mode, uint16_t seed);

// A header block is worked from its first byte on, starting from 0: each byte is XORed with
// `mask & crc`. The check word goes into its last two bytes.
void MaskBlock(ByteSpan block, uint8_t mask);
[[nodiscard]] bool UnmaskBlock(ByteSpan block, uint8_t mask);

}  // namespace kestrune::engine
