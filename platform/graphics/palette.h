// From true colour to a table of colours.
#pragma once

#include <cstddef>
#include <span>

#include "platform/graphics/color.h"
#include "platform/system/bytes.h"

namespace kestrune::platform {

// At most `limit` colours for `pixels`: exactly theirs when there are no more than that, else the
// averages of the boxes left by cutting the crowded parts of the colour cube in two.
Palette ChoosePalette(std::span<const Color> pixels, size_t limit);

// For each pixel the index of its own colour, else of a near one. `palette` has 1 to 256 colours.
Bytes MapToPalette(std::span<const Color> pixels, const Palette& palette);

}  // namespace kestrune::platform
