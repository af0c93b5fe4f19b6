// The built-in font: proportional, for every printable character of Windows-1252.
#pragma once

#include <optional>
#include <string_view>

#include "platform/graphics/canvas.h"

namespace kestrune::platform {

constexpr int FONT_HEIGHT = 12;  // Of a line.
constexpr int FONT_ASCENT = 10;  // From the top of a line to its baseline.

struct TextStyle {
  Color color = BLACK;
  std::optional<Color> background = {};
  double scale = 1;
  double angle = 0;  // Radians, counterclockwise about the top left corner.
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
};

Size MeasureText(std::string_view text, const TextStyle& style = {});
void DrawText(Canvas& canvas, Point top_left, std::string_view text, const TextStyle& style = {});

}  // namespace kestrune::platform
