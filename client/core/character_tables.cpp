#include "client/core/character_tables.h"

#include <numeric>

#include "client/core/virezudu_handle.h"

namespace kestrune::client {

void CharacterTables::InvertCaseMap() {
  std::iota(upper.begin(), upper.end(), uint8_t{0});
  for (size_t character = 0; character < lower.size(); ++character) {
    if (lower[character] != character) upper[lower[character]] = static_cast<uint8_t>(character);
  }
}

int CharacterTables::Compare(const char* a, const char* b, size_t length) const {
  for (size_t i = 0; i < length; ++i) {
    const uint8_t left = lower[static_cast<uint8_t>(a[i])];
    const uint8_t right = lower[static_cast<uint8_t>(b[i])];
    if (left != right) return left < right ? -1 : 1;
    if (a[i] == '\0' || b[i] == '\0') break;
  }
  return 0;
}

}  // namespace kestrune::client

namespace {

KbxStatus MapText(const std::array<uint8_t, 256>& map, char* text) {
  for (; *text != '\0'; ++text) *text = static_cast<char>(map[static_cast<uint8_t>(*text)]);
  return STATUS_OK;
}

}  // namespace

KbxStatus Kbx_StrLower(VirezuduHandle* infobase, char* text) {
  return MapText(infobase->characters.lower, text);
}

KbxStatus Kbx_StrUpper(VirezuduHandle* infobase, char* text) {
  return MapText(infobase->characters.upper, text);
}

int Kbx_StrICmp(VirezuduHandle* infobase, const char* a, const char* b) {
  return infobase->characters.Compare(a, b);
}

int Kbx_StrNICmp(VirezuduHandle* infobase, const char* a, const char* b, uint32_t length) {
  return infobase->characters.Compare(a, b, length);
}
