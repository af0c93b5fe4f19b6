#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

namespace kestrune::platform {

// No picture that is drawn or asked for is wider or taller.
constexpr int MAX_PICTURE_SIDE = 4096;
// One that is read may be larger: a GIF image's sides are 16-bit, and its pixels fill the 65 MB
// that a stored picture may take, in true colour.
constexpr int MAX_READ_SIDE = UINT16_MAX;
constexpr int64_t MAX_READ_PIXELS = (int64_t{65} << 20) / 3;

constexpr bool IsPictureSize(int64_t width, int64_t height) {
  return width >= 1 && width <= MAX_PICTURE_SIDE && height >= 1 && height <= MAX_PICTURE_SIDE;
}

constexpr bool IsReadPictureSize(int64_t width, int64_t height) {
  return width >= 1 && width <= MAX_READ_SIDE && height >= 1 && height <= MAX_READ_SIDE &&
         width * height <= MAX_READ_PIXELS;
}

using Polygon = std::vector<Point>;

enum class FillRule { ALTERNATE, WINDING };

// How a copied pixel is combined with a pattern colour and the pixel under it: a truth table whose
// bit number (pattern << 2 | source << 1 | destination) is the result.
struct RasterOperation {
  static constexpr uint8_t COPY = 0xCC;

  uint8_t table = COPY;
  Color pattern;
};

// A true-colour picture in memory. All drawing is clipped, and is the same on every machine.
class Canvas {
 public:
  // `size` must be a picture size, or one that is read.
  explicit Canvas(Size size, Color background = WHITE);

  Size Dimensions() const { return size_; }
  Rect Bounds() const { return Rect::At({}, size_); }
  std::span<const Color> Pixels() const { return pixels_; }  // Row by row, from the top.
  Color At(Point point) const { return pixels_[Index(point)]; }

  void SetClip(const Rect& clip) { clip_ = clip.Intersection(Bounds()); }

  void SetPixel(Point point, Color color);
  void FillRect(const Rect& rect, Color color);
  // One pixel wide along the inside of `rect`: a colour for the top and left, one for the rest.
  void FrameRect(const Rect& rect, Color top_left, Color bottom_right);
  // Through every point, the last included.
  void DrawLines(std::span<const Point> points, Color color, int width = 1);
  void FillPolygons(std::span<const Polygon> polygons, Color color,
                    FillRule rule = FillRule::ALTERNATE);
  // Each pixel of `to` takes the nearest pixel of `from`. Edges out of order mirror the picture.
  void Stretch(const Canvas& source, const Rect& from, const Rect& to,
               RasterOperation operation = {});

  // For drawing that comes from outside: after about this many steps, nothing more is drawn.
  void LimitWork(int64_t steps) { work_left_ = steps; }
  // False when the limit has been passed.
  bool Spend(int64_t steps) { return (work_left_ -= steps) >= 0; }

 private:
  size_t Index(Point point) const { return static_cast<size_t>(point.y) * size_.width + point.x; }
  void DrawThinLine(Point from, Point to, Color color);
  void DrawWideLine(Point from, Point to, Color color, int width);

  Size size_;
  Rect clip_;
  std::vector<Color> pixels_;
  int64_t work_left_ = INT64_MAX;
};

// The nearest pixel, kept within MAX_COORDINATE.
Point RoundedPoint(double x, double y);

// The outline of the ellipse in `box`, counterclockwise from one angle to the other (in radians,
// 0 to the right, as if the ellipse were a circle).
Polygon EllipseArc(const Rect& box, double from_angle, double to_angle);

}  // namespace kestrune::platform
