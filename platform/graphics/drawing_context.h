#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/graphics/canvas.h"

namespace kestrune::platform {

struct Pen {
  std::optional<Color> color = BLACK;  // None draws nothing.
  int width = 0;
};

struct Brush {
  std::optional<Color> color = WHITE;
};

struct Font {
  int height = 0;  // Of a line; negative: of its characters; 0: the built-in font's own.
  int tenths_of_degree = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
};

// Which point of a text its position names.
struct TextAnchor {
  double across = 0;              // 0 the left end, 1 the right end.
  double down = 0;                // 0 the top, 1 the bottom.
  bool follows_position = false;  // The text starts at the current position, and moves it.
};

// One coordinate system: its origin and, along each axis, its extent.
struct Frame {
  double x = 0;
  double y = 0;
  double width = 1;
  double height = 1;
};

enum class ArcClosure { OPEN, CHORD, PIE };

// Draws on a canvas in a picture's own units, with the tools chosen so far. The window, in those
// units, is laid onto the viewport, in pixels. A copy is a saved state.
class DrawingContext {
 public:
  DrawingContext(Canvas& canvas, const Rect& picture_bounds);

  void LineTo(Point end);
  void DrawLines(const Polygon& points);
  void DrawPolygons(std::span<const Polygon> polygons);
  void DrawRectangle(const Rect& rect, Size corner_ellipse = {});
  void DrawEllipse(const Rect& box);
  // Counterclockwise, between the rays from the centre of `box` through the two points.
  void DrawArc(const Rect& box, Point start, Point end, ArcClosure closure);
  void DrawPixel(Point point, Color color);
  void DrawText(Point point, std::string_view text);
  void FillBackground(const Rect& rect);
  void DrawPicture(const Canvas& picture, const Rect& from, const Rect& to, uint8_t operation);
  void IntersectClip(const Rect& rect);

  Frame window;
  Frame viewport;
  Pen pen;
  Brush brush;
  Font font;
  Color text_color = BLACK;
  Color background = WHITE;
  bool opaque_text = true;
  TextAnchor text_anchor;
  FillRule fill_rule = FillRule::ALTERNATE;
  Point position;

 private:
  Canvas& Target() const;
  Point ToPixels(Point point) const;
  Rect ToPixels(const Rect& rect) const;
  Polygon ToPixels(const Polygon& points) const;
  Size PixelSize(Size size) const;
  void Stroke(const Polygon& pixels);
  void FillAndStroke(std::vector<Polygon> pixels);

  Canvas* canvas_;
  Rect clip_;
};

}  // namespace kestrune::platform
