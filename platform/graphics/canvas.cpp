/*
 * Draws into one array of pixels, within clip_. Wide lines become polygons through EllipseArc,
 * polygons become spans through Crossings, and FillRect writes the spans, while thin lines go
 * through SetPixel. As clip_ stays inside the bounds, testing it also keeps Index in range. Work
 * is paid for with Spend before it is done, and once work_left_ is negative it stays so until
 * LimitWork sets it again.
 */
#include "platform/graphics/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrune::platform {
namespace {

// What a step of geometry costs, counted in filled pixels.
constexpr int64_t GEOMETRY_COST = 16;

// `x` is the first pixel to the right of the edge; `direction` is 1 for an edge that runs down, -1
// for one that runs up.
struct Crossing {
  int x;
  int direction;
};

// Where the edges of `polygons` cross the middle of row `y`, from left to right.
std::vector<Crossing> Crossings(std::span<const Polygon> polygons, int y) {
  std::vector<Crossing> crossings;
  for (const Polygon& polygon : polygons) {
    for (size_t i = 0; i < polygon.size(); ++i) {
      const Point a = polygon[i];
      const Point b = polygon[(i + 1) % polygon.size()];
      // An edge counts from its upper end up to, but not including, its lower end: from y 2 to y 5
      // it crosses rows 2, 3 and 4. Horizontal edges are skipped, so the division below has no
      // zero divisor.
      if ((a.y <= y) == (b.y <= y)) continue;
      const double x = a.x + (y + 0.5 - a.y) * (b.x - a.x) / (b.y - a.y);
      crossings.push_back({static_cast<int>(std::lround(x)), a.y < b.y ? 1 : -1});
    }
  }
  std::ranges::sort(crossings, {}, &Crossing::x);
  return crossings;
}

// ORs together the table's set rows, each worked out for all bits at once. Row 5 is binary 101 and
// adds pattern & ~source & destination. FromValue drops the bits that ~ sets above the colour.
Color Combine(RasterOperation operation, Color source, Color destination) {
  if (operation.table == RasterOperation::COPY) return source;
  const auto select = [](bool set, Color color) { return set ? color.Value() : ~color.Value(); };
  uint32_t result = 0;
  for (int row = 0; row < 8; ++row) {
    if ((operation.table >> row & 1) == 0) continue;
    result |=
        select(row & 4, operation.pattern) & select(row & 2, source) & select(row & 1, destination);
  }
  return Color::FromValue(result);
}

// The pixel between `from_start` and `from_end` under the middle of pixel `at` of the target.
int SourceOf(int at, int to_start, int to_end, int from_start, int from_end) {
  // With 4 pixels showing 2, pixel 1 gives 0.375 * 2 = 0.75, so 0, and pixel 2 gives 1.25, so 1.
  // Swapped ends make the part run backwards. The two ends must differ.
  const double part = (at + 0.5 - to_start) / (to_end - to_start);
  return static_cast<int>(std::floor(from_start + part * (from_end - from_start)));
}

}  // namespace

Point RoundedPoint(double x, double y) {
  const auto round = [](double value) {
    // NaN would pass through clamp, and lround has no defined result for it.
    if (std::isnan(value)) return 0;
    return static_cast<int>(
        std::lround(std::clamp<double>(value, -MAX_COORDINATE, MAX_COORDINATE)));
  };
  return {round(x), round(y)};
}

Polygon EllipseArc(const Rect& box, double from_angle, double to_angle) {
  constexpr double MOST_STEPS_A_RADIAN = 32;
  // The box's right edge lies outside it, hence the - 1: a box 11 wide from 0 has radius 5 and
  // reaches x 0 to 10.
  const double radius_x = (box.Width() - 1) / 2.0;
  const double radius_y = (box.Height() - 1) / 2.0;
  const double steps_a_radian =
      std::clamp(std::sqrt(std::max({radius_x, radius_y, 0.0})) * 1.5, 2.0, MOST_STEPS_A_RADIAN);
  // The 1 keeps the divisor below from 0 when the angles are equal. Radius 100 gives 15 steps a
  // radian, 95 for a full turn.
  const int steps = 1 + static_cast<int>((to_angle - from_angle) * steps_a_radian);

  Polygon arc;
  for (int step = 0; step <= steps; ++step) {
    const double angle = from_angle + (to_angle - from_angle) * step / steps;
    arc.push_back(RoundedPoint(box.left + radius_x * (1 + std::cos(angle)),
                               box.top + radius_y * (1 - std::sin(angle))));
  }
  return arc;
}

Canvas::Canvas(Size size, Color background)
    : size_(size),
      clip_(Bounds()),
      pixels_(static_cast<size_t>(size.width) * size.height, background) {}

void Canvas::SetPixel(Point point, Color color) {
  if (clip_.Contains(point)) pixels_[Index(point)] = color;
}

void Canvas::FillRect(const Rect& rect, Color color) {
  const Rect area = rect.Intersection(clip_);
  if (area.IsEmpty() || !Spend(int64_t{area.Width()} * area.Height())) return;
  for (int y = area.top; y < area.bottom; ++y) {
    std::fill_n(&pixels_[Index({area.left, y})], area.Width(), color);
  }
}

void Canvas::FrameRect(const Rect& rect, Color top_left, Color bottom_right) {
  FillRect({rect.left, rect.top, rect.right, rect.top + 1}, top_left);
  FillRect({rect.left, rect.top, rect.left + 1, rect.bottom}, top_left);
  FillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, bottom_right);
  FillRect({rect.right - 1, rect.top, rect.right, rect.bottom}, bottom_right);
}

void Canvas::DrawLines(std::span<const Point> points, Color color, int width) {
  for (size_t i = 1; i < points.size() && Spend(GEOMETRY_COST); ++i) {
    if (width > 1) {
      DrawWideLine(points[i - 1], points[i], color, width);
    } else {
      DrawThinLine(points[i - 1], points[i], color);
    }
  }
}

// Steps along the longer axis, and only over the part of it that the canvas shows.
void Canvas::DrawThinLine(Point from, Point to, Color color) {
  // A steep line has its axes exchanged so that the loop can run over x; applying `turned` again
  // gives the real pixel.
  const bool steep = std::abs(to.y - from.y) > std::abs(to.x - from.x);
  const auto turned = [steep](Point p) { return steep ? Point{p.y, p.x} : p; };
  from = turned(from);
  to = turned(to);
  if (from.x > to.x) std::swap(from, to);

  const double slope = static_cast<double>(to.y - from.y) / std::max(to.x - from.x, 1);
  const int last = std::min(to.x, steep ? size_.height : size_.width);
  for (int x = std::max(from.x, 0); x <= last && Spend(GEOMETRY_COST); ++x) {
    SetPixel(turned(RoundedPoint(x, from.y + slope * (x - from.x))), color);
  }
}

// A band with round ends.
void Canvas::DrawWideLine(Point from, Point to, Color color, int width) {
  constexpr double QUARTER_TURN = std::numbers::pi / 2;
  const double heading = std::atan2(from.y - to.y, to.x - from.x);
  const auto cap = [&](Point centre, double facing) {
    const Rect box = Rect::At({centre.x - width / 2, centre.y - width / 2}, {width + 1, width + 1});
    return EllipseArc(box, facing - QUARTER_TURN, facing + QUARTER_TURN);
  };
  Polygon outline = cap(to, heading);
  // This cap starts on the side where the first one ends, so joining the two makes the straight
  // sides of the band.
  const Polygon tail = cap(from, heading + 2 * QUARTER_TURN);
  outline.insert(outline.end(), tail.begin(), tail.end());
  FillPolygons({&outline, 1}, color, FillRule::WINDING);
}

void Canvas::FillPolygons(std::span<const Polygon> polygons, Color color, FillRule rule) {
  int top = clip_.bottom;
  int bottom = clip_.top;
  int64_t edges = 0;
  for (const Polygon& polygon : polygons) {
    edges += std::ssize(polygon);
    for (const Point point : polygon) {
      top = std::min(top, point.y);
      bottom = std::max(bottom, point.y);
    }
  }
  top = std::max(top, clip_.top);
  bottom = std::min(bottom, clip_.bottom);
  // Crossings tests each edge on each row, so the charge grows with both: 10 edges over 100 rows
  // cost 10 * 16 * 51 = 8160.
  if (!Spend(edges * GEOMETRY_COST * (1 + std::max(bottom - top, 0) / 2))) return;

  for (int y = top; y < bottom; ++y) {
    int winding = 0;
    int left = 0;
    for (const Crossing crossing : Crossings(polygons, y)) {
      // Nothing is filled before the first crossing, where `winding` is 0. Across two nested
      // squares of one direction it goes 1, 2, 1, 0: WINDING fills the inner one, ALTERNATE leaves
      // a hole.
      if (rule == FillRule::WINDING ? winding != 0 : winding % 2 != 0) {
        FillRect({left, y, crossing.x, y + 1}, color);
      }
      winding += crossing.direction;
      left = crossing.x;
    }
  }
}

void Canvas::Stretch(const Canvas& source, const Rect& from, const Rect& to,
                     RasterOperation operation) {
  const Rect area = to.Upright().Intersection(clip_);
  if (area.IsEmpty() || !Spend(int64_t{area.Width()} * area.Height() * 4)) return;

  std::vector<int> columns;
  for (int x = area.left; x < area.right; ++x) {
    // Takes `to` as given, not the upright area, so that edges out of order still mirror.
    columns.push_back(SourceOf(x, to.left, to.right, from.left, from.right));
  }
  for (int y = area.top; y < area.bottom; ++y) {
    const int row = SourceOf(y, to.top, to.bottom, from.top, from.bottom);
    Color* pixel = &pixels_[Index({area.left, y})];
    for (const int column : columns) {
      if (source.Bounds().Contains({column, row})) {
        *pixel = Combine(operation, source.At({column, row}), *pixel);
      }
      ++pixel;
    }
  }
}

}  // namespace kestrune::platform
