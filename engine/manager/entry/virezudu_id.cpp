#include "engine/manager/entry/virezudu_id.h"

#include <charconv>
#include <cstdio>

namespace kestrune::engine {
namespace {

using protocol::VirezuduId;

constexpr size_t WORD_COUNT = 4;
constexpr size_t WORD_DIGITS = 8;

// The digits of the title's checksum and hash in an ID's text.
constexpr size_t TITLE_DIGITS_OFFSET = 4;
constexpr size_t TITLE_DIGITS = 12;

constexpr uint16_t LAST_VERSION_WITH_TITLE = 779;
constexpr uint32_t SMALL_IDENTITY_LIMIT = 100;

// An entry of the table of the reflected CRC-16.
uint16_t CrcOfByte(uint8_t byte) {
  constexpr uint16_t POLYNOMIAL = 0xA001;
  uint16_t crc = byte;
  for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? POLYNOMIAL : 0);
  return crc;
}

}  // namespace

uint32_t ElfHashString(std::string_view text) {
  constexpr uint32_t TOP_NIBBLE = 0xF0000000;
  uint32_t hash = 0;
  for (const uint8_t byte : text) {
    hash = (hash << 4) + byte;
    hash = (hash ^ ((hash & TOP_NIBBLE) >> 24)) & ~TOP_NIBBLE;
  }
  return hash;
}

uint16_t Crc16String(std::string_view text) {
  uint16_t crc = 0;
  for (const uint8_t byte : text) crc = (crc << 8) ^ CrcOfByte(crc >> 8) ^ byte ^ (crc & 0xFF);
  return crc;
}

uint16_t FormatVersion(uint16_t format_number) {
  switch (format_number) {
    case 10: return 768;
    case 14: return 778;
    case 15: return 779;
    case 16: return protocol::CURRENT_FORMAT_VERSION;
    default: return 0;
  }
}

bool IdHoldsTitle(FileIdentity identity, uint16_t format_version) {
  return format_version <= LAST_VERSION_WITH_TITLE && identity.a < SMALL_IDENTITY_LIMIT;
}

VirezuduId MakeVirezuduId(FileIdentity identity, uint16_t format_version, std::string_view title) {
  if (!IdHoldsTitle(identity, format_version)) title = {};
  return {{identity.a, identity.b, ElfHashString(title),
           uint32_t{format_version} << 16 | Crc16String(title)}};
}

std::string FormatVirezuduId(const VirezuduId& id) {
  char text[WORD_COUNT * WORD_DIGITS + 1];
  snprintf(text, sizeof text, "%08x%08x%08x%08x", id.words[3], id.words[2], id.words[1],
           id.words[0]);
  return text;
}

std::optional<VirezuduId> ParseVirezuduId(std::string_view text) {
  if (text.size() != WORD_COUNT * WORD_DIGITS) return std::nullopt;
  VirezuduId id;
  for (size_t i = 0; i < WORD_COUNT; ++i) {
    const std::string_view digits = text.substr(i * WORD_DIGITS, WORD_DIGITS);
    uint32_t word = 0;
    if (std::from_chars(digits.begin(), digits.end(), word, 16).ptr != digits.end())
      return std::nullopt;
    id.words[WORD_COUNT - 1 - i] = word;
  }
  return id;
}

std::string PatternOfAnyTitle(const VirezuduId& id) {
  return FormatVirezuduId(id).replace(TITLE_DIGITS_OFFSET, TITLE_DIGITS, TITLE_DIGITS, '?');
}

}  // namespace kestrune::engine
