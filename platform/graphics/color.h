#pragma once

#include <cstdint>
#include <vector>

namespace kestrune::platform {

struct Color {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  // As one number: red in the low byte, then green, then blue.
  static constexpr Color FromValue(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16)};
  }
  constexpr uint32_t Value() const { return red | green << 8 | blue << 16; }

  bool operator==(const Color&) const = default;
};

using Palette = std::vector<Color>;

constexpr Color BLACK = {0, 0, 0};
constexpr Color WHITE = {255, 255, 255};
constexpr Color RED = {255, 0, 0};

// The system's look.
constexpr Color BUTTON_FACE = {192, 192, 192};
constexpr Color BUTTON_HIGHLIGHT = WHITE;
constexpr Color BUTTON_SHADOW = {128, 128, 128};
constexpr Color WINDOW_FRAME = BLACK;
constexpr int SCREEN_PIXELS_PER_INCH = 96;

}  // namespace kestrune::platform
