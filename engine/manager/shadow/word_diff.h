// Compares two versions of a record's content word by word.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/manager/content/word_scanner.h"

namespace kestrune::engine {

// At `position` of the base text, the other version has `inserted` in place of `deleted` bytes.
struct TextChange {
  size_t position;
  size_t deleted;
  ByteView inserted;
};

// The changes in order. They begin and end between units. Both scanners stand at their starts.
std::vector<TextChange> CompareTexts(WordScanner base, WordScanner side);

}  // namespace kestrune::engine
