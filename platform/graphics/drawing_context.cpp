/*
 * Draws in the coordinates of `window`, which ToPixels maps onto `viewport`. Shapes are mapped
 * first and then go to Stroke or FillAndStroke, so curves are worked out in pixels. Target hands
 * out the canvas with this context's clip set, whatever clip it had before. `position` stays in
 * window coordinates, and LineTo and DrawText move it. The canvas is held by pointer and must
 * outlive the context.
 */
#include "platform/graphics/drawing_context.h"

#include <cmath>
#include <numbers>

#include "platform/graphics/font.h"

namespace kestrune::platform {
namespace {

constexpr double HALF_TURN = std::numbers::pi;
constexpr double QUARTER_TURN = HALF_TURN / 2;
constexpr double FULL_TURN = HALF_TURN * 2;
constexpr double TENTHS_OF_DEGREE_IN_HALF_TURN = 1800;

// Scales each distance from the centre by the box's other side, so that the ellipse counts as a
// circle, as in EllipseArc. In a box 200 wide and 100 high, the top right corner gives
// atan2(20000, 20000), an eighth of a turn.
double AngleTowards(const Rect& box, Point point) {
  return std::atan2((box.top + box.bottom - 2.0 * point.y) * box.Width(),
                    (2.0 * point.x - box.left - box.right) * box.Height());
}

}  // namespace

DrawingContext::DrawingContext(Canvas& canvas, const Rect& picture_bounds)
    : canvas_(&canvas), clip_(canvas.Bounds()) {
  const auto frame_of = [](const Rect& rect) {
    return Frame{1.0 * rect.left, 1.0 * rect.top, 1.0 * rect.Width(), 1.0 * rect.Height()};
  };
  window = frame_of(picture_bounds);
  viewport = frame_of(canvas.Bounds());
}

Canvas& DrawingContext::Target() const {
  canvas_->SetClip(clip_);
  return *canvas_;
}

Point DrawingContext::ToPixels(Point point) const {
  // Avoids dividing by zero. A negative width or height flips its axis, so a mapped rectangle can
  // have its edges out of order.
  if (window.width == 0 || window.height == 0) return {};
  return RoundedPoint(viewport.x + (point.x - window.x) * viewport.width / window.width,
                      viewport.y + (point.y - window.y) * viewport.height / window.height);
}

Rect DrawingContext::ToPixels(const Rect& rect) const {
  const Point first = ToPixels(Point{rect.left, rect.top});
  const Point last = ToPixels(Point{rect.right, rect.bottom});
  return {first.x, first.y, last.x, last.y};
}

Polygon DrawingContext::ToPixels(const Polygon& points) const {
  Polygon pixels;
  for (const Point point : points) pixels.push_back(ToPixels(point));
  return pixels;
}

Size DrawingContext::PixelSize(Size size) const {
  const Rect pixels = ToPixels(Rect::At({}, size)).Upright();
  return {pixels.Width(), pixels.Height()};
}

void DrawingContext::Stroke(const Polygon& pixels) {
  if (pen.color) Target().DrawLines(pixels, *pen.color, PixelSize({pen.width, 0}).width);
}

void DrawingContext::FillAndStroke(std::vector<Polygon> pixels) {
  // The polygons go in one call so that fill_rule applies where they overlap; the outlines come
  // later and lie on top.
  if (brush.color) Target().FillPolygons(pixels, *brush.color, fill_rule);
  for (Polygon& outline : pixels) {
    if (!outline.empty()) outline.push_back(outline.front());
    Stroke(outline);
  }
}

void DrawingContext::LineTo(Point end) {
  DrawLines({position, end});
  position = end;
}

void DrawingContext::DrawLines(const Polygon& points) { Stroke(ToPixels(points)); }

void DrawingContext::DrawPolygons(std::span<const Polygon> polygons) {
  std::vector<Polygon> pixels;
  for (const Polygon& polygon : polygons) pixels.push_back(ToPixels(polygon));
  FillAndStroke(std::move(pixels));
}

void DrawingContext::DrawRectangle(const Rect& rect, Size corner_ellipse) {
  const Rect box = ToPixels(rect).Upright();
  if (box.IsEmpty()) return;
  const Size wanted = PixelSize(corner_ellipse);
  // At 1 pixel each arc shrinks to a point, so a corner ellipse of size 0 gives a plain rectangle.
  const Size corner = {std::clamp(wanted.width, 1, box.Width()),
                       std::clamp(wanted.height, 1, box.Height())};
  const int right = box.right - corner.width;
  const int bottom = box.bottom - corner.height;

  Polygon outline;
  double angle = 0;
  // Starts at the top right and goes counterclockwise, in step with the quarter turns of `angle`.
  for (const Point at :
       {Point{right, box.top}, {box.left, box.top}, {box.left, bottom}, {right, bottom}}) {
    const Polygon arc = EllipseArc(Rect::At(at, corner), angle, angle + QUARTER_TURN);
    outline.insert(outline.end(), arc.begin(), arc.end());
    angle += QUARTER_TURN;
  }
  FillAndStroke({outline});
}

void DrawingContext::DrawEllipse(const Rect& box) {
  FillAndStroke({EllipseArc(ToPixels(box).Upright(), 0, FULL_TURN)});
}

void DrawingContext::DrawArc(const Rect& box, Point start, Point end, ArcClosure closure) {
  const Rect pixels = ToPixels(box).Upright();
  const double from = AngleTowards(pixels, ToPixels(start));
  const double to = AngleTowards(pixels, ToPixels(end));
  // An end at or before the start moves on by a full turn: 170 to -170 degrees becomes 170 to 190.
  // Equal angles give the whole ellipse.
  Polygon arc = EllipseArc(pixels, from, to > from ? to : to + FULL_TURN);

  if (closure == ArcClosure::OPEN) return Stroke(arc);
  if (closure == ArcClosure::PIE) {
    arc.push_back({pixels.left + pixels.Width() / 2, pixels.top + pixels.Height() / 2});
  }
  FillAndStroke({arc});
}

void DrawingContext::DrawPixel(Point point, Color color) {
  Target().SetPixel(ToPixels(point), color);
}

void DrawingContext::DrawText(Point point, std::string_view text) {
  // At the scale of the rest of the drawing, smaller than the font's own size too, so that a
  // drawing shown small keeps its text inside its shapes. A height of 0 asks for the font as it is.
  const double height = PixelSize({0, font.height}).height;
  const TextStyle style = {
      .color = text_color,
      .background = opaque_text ? std::optional(background) : std::nullopt,
      .scale = font.height == 0 ? 1.0 : height / (font.height < 0 ? FONT_ASCENT : FONT_HEIGHT),
      .angle = font.tenths_of_degree * HALF_TURN / TENTHS_OF_DEGREE_IN_HALF_TURN,
      .bold = font.bold,
      .italic = font.italic,
      .underline = font.underline,
      .strikeout = font.strikeout};

  const Size size = MeasureText(text, style);
  const Point anchor = ToPixels(text_anchor.follows_position ? position : point);
  const double across = size.width * text_anchor.across;
  const double down = size.height * text_anchor.down;
  const double cos = std::cos(style.angle);
  const double sin = std::sin(style.angle);
  // Steps back from the anchor along the turned text and up its side. At a quarter turn the corner
  // lies `down` to the left and `across` below.
  const Point corner =
      RoundedPoint(anchor.x - across * cos - down * sin, anchor.y - down * cos + across * sin);
  platform::DrawText(Target(), corner, text, style);

  if (text_anchor.follows_position && viewport.width != 0) {
    // Turns pixels back into window units: with a window 1000 wide shown at 200, 40 pixels move it
    // by 200.
    position = RoundedPoint(position.x + size.width * window.width / viewport.width, position.y);
  }
}

void DrawingContext::FillBackground(const Rect& rect) {
  Target().FillRect(ToPixels(rect).Upright(), background);
}

void DrawingContext::DrawPicture(const Canvas& picture, const Rect& from, const Rect& to,
                                 uint8_t operation) {
  // `to` is not made upright, so a flipped axis mirrors the picture; `from` is in the picture's
  // own pixels.
  Target().Stretch(picture, from, ToPixels(to), {operation, brush.color.value_or(WHITE)});
}

void DrawingContext::IntersectClip(const Rect& rect) {
  // The clip is kept in pixels, so later changes to `window` or `viewport` do not move it.
  clip_ = clip_.Intersection(ToPixels(rect).Upright());
}

}  // namespace kestrune::platform
