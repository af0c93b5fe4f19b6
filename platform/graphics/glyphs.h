#pragma once

#include <array>
#include <cstdint>

#include "platform/graphics/font.h"

namespace kestrune::platform {

struct Glyph {
  int width = 0;
  std::array<uint16_t, FONT_HEIGHT> rows = {};  // Bit 0 is the leftmost dot.
};

// A character without a shape of its own is an empty box.
const Glyph& GlyphOf(char character);

}  // namespace kestrune::platform
