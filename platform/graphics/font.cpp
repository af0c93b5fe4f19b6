/*
 * Measures and paints text in the built-in font, whose shapes are grids of dots. Measuring and
 * drawing take the width from the same sum, so a filled background spans what was measured.
 * Drawing counts in whole dots from the text's corner, and DotPainter alone scales and turns these
 * into pixels.
 */
#include "platform/graphics/font.h"

#include <cmath>

#include "platform/graphics/glyphs.h"

namespace kestrune::platform {
namespace {

constexpr int UNDERLINE_ROW = FONT_ASCENT + 1;
constexpr int STRIKEOUT_ROW = FONT_ASCENT - 3;
constexpr int ROWS_TO_LEAN_A_DOT = 4;
constexpr int64_t GLYPH_COST = 1024;

// One blank dot follows the shape; bold needs another, as its dots are two wide.
int Advance(char character, const TextStyle& style) {
  return GlyphOf(character).width + (style.bold ? 2 : 1);
}

int WidthInDots(std::string_view text, const TextStyle& style) {
  // The sum is 64-bit and then capped, so that a very long text cannot overflow an int.
  int64_t width = 0;
  for (const char character : text) width += Advance(character, style);
  return static_cast<int>(std::min<int64_t>(width, MAX_COORDINATE));
}

// Fills areas measured in the font's dots from the corner of a text.
class DotPainter {
 public:
  DotPainter(Canvas& canvas, Point corner, const TextStyle& style)
      : canvas_(canvas),
        corner_(corner),
        along_(style.scale * std::cos(style.angle)),
        across_(style.scale * std::sin(style.angle)) {}

  // Below the font's own size a dot still covers a pixel, so that small text stays legible.
  void Fill(const Rect& dots, Color color) const {
    const Point first = Place(dots.left, dots.top);
    const Point last = Place(dots.right, dots.bottom);
    if (across_ == 0) {
      return canvas_.FillRect(
          {first.x, first.y, std::max(last.x, first.x + 1), std::max(last.y, first.y + 1)}, color);
    }
    const Polygon turned = {first, Place(dots.right, dots.top), last,
                            Place(dots.left, dots.bottom)};
    canvas_.FillPolygons({&turned, 1}, color);
  }

 private:
  Point Place(int x, int y) const {
    // Since y grows downward, a counterclockwise turn lifts the text: at a quarter turn and scale
    // 1, dot (3, 0) lands 3 pixels above the corner.
    return RoundedPoint(corner_.x + x * along_ + y * across_, corner_.y + y * along_ - x * across_);
  }

  Canvas& canvas_;
  Point corner_;
  double along_;
  double across_;
};

void DrawGlyph(const DotPainter& painter, int x, const Glyph& glyph, const TextStyle& style) {
  for (int y = 0; y < FONT_HEIGHT; ++y) {
    // Rows 0 to 2 move two dots to the right, rows 3 to 6 one, and the rest none.
    const int lean = style.italic ? (FONT_ASCENT - y) / ROWS_TO_LEAN_A_DOT : 0;
    for (int column = 0; column < glyph.width; ++column) {
      if ((glyph.rows[y] >> column & 1) == 0) continue;
      painter.Fill(Rect::At({x + lean + column, y}, {style.bold ? 2 : 1, 1}), style.color);
    }
  }
}

}  // namespace

Size MeasureText(std::string_view text, const TextStyle& style) {
  const Point extent =
      RoundedPoint(WidthInDots(text, style) * style.scale, FONT_HEIGHT * style.scale);
  return {extent.x, extent.y};
}

void DrawText(Canvas& canvas, Point top_left, std::string_view text, const TextStyle& style) {
  const DotPainter painter(canvas, top_left, style);
  const int width = WidthInDots(text, style);
  if (style.background) painter.Fill({0, 0, width, FONT_HEIGHT}, *style.background);

  int x = 0;
  for (const char character : text) {
    // x passes the width only where WidthInDots capped it.
    if (x > width || !canvas.Spend(GLYPH_COST)) break;
    DrawGlyph(painter, x, GlyphOf(character), style);
    x += Advance(character, style);
  }
  if (style.underline) painter.Fill(Rect::At({0, UNDERLINE_ROW}, {width, 1}), style.color);
  if (style.strikeout) painter.Fill(Rect::At({0, STRIKEOUT_ROW}, {width, 1}), style.color);
}

}  // namespace kestrune::platform
