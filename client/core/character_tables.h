// What the library knows of an infobase's language: the case of letters, and where words end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/protocol/word_rule.h"

namespace kestrune::client {

struct CharacterTables {
  // Fills `upper` from `lower`. Of several characters with one lower-case form, the highest wins.
  void InvertCaseMap();

  // Orders two texts by at most `length` of their characters, without regard to case: -1, 0 or 1.
  int Compare(const char* a, const char* b, size_t length = SIZE_MAX) const;

  protocol::WordRule word_rule;
  std::array<uint8_t, 256> lower = {};
  std::array<uint8_t, 256> upper = {};
};

}  // namespace kestrune::client
