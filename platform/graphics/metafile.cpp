//   | header: kind, size in words (9), ... | record | record | ... | end record |
//
//             0               4          6
//   record    | size in words | function | parameters ...
//
// Parameters are 16-bit words, mostly in reverse order: y before x, the far corner first.
#include "platform/graphics/metafile.h"

#include <queue>
#include <variant>

#include "platform/graphics/dib.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/font.h"

namespace kestrune::platform {
namespace {

// In bytes; PlayMetafile compares its half with the size in words that the header states.
constexpr size_t HEADER_SIZE = 18;
// Four bytes of size and two of function.
constexpr size_t RECORD_HEADER_SIZE = 6;
constexpr size_t MAX_SAVED_STATES = 1024;
// Records name a tool by a 16-bit word, so a tool beyond these could not be selected.
constexpr size_t MAX_TOOLS = 1 << 16;
constexpr int64_t MAX_WORK = int64_t{1} << 29;
// Charged for each pixel of a stored bitmap, before it is decoded. A bitmap of 1000 by 1000 costs
// 16 million, so some 33 of them use up MAX_WORK.
constexpr int64_t DECODED_PIXEL_COST = 16;

// The values as they stand in the records. A value not listed here is still a valid Function, and
// passes through Player without effect.
enum class Function : uint16_t {
  END = 0x0000,
  SAVE_STATE = 0x001E,
  CREATE_PALETTE = 0x00F7,
  SET_BACKGROUND_MODE = 0x0102,
  SET_FILL_RULE = 0x0106,
  RESTORE_STATE = 0x0127,
  SELECT_TOOL = 0x012D,
  SET_TEXT_ALIGNMENT = 0x012E,
  CREATE_DIB_PATTERN_BRUSH = 0x0142,
  DELETE_TOOL = 0x01F0,
  CREATE_PATTERN_BRUSH = 0x01F9,
  SET_BACKGROUND_COLOR = 0x0201,
  SET_TEXT_COLOR = 0x0209,
  SET_WINDOW_ORIGIN = 0x020B,
  SET_WINDOW_EXTENT = 0x020C,
  SET_VIEWPORT_ORIGIN = 0x020D,
  SET_VIEWPORT_EXTENT = 0x020E,
  OFFSET_WINDOW_ORIGIN = 0x020F,
  OFFSET_VIEWPORT_ORIGIN = 0x0211,
  LINE_TO = 0x0213,
  MOVE_TO = 0x0214,
  CREATE_PEN = 0x02FA,
  CREATE_FONT = 0x02FB,
  CREATE_BRUSH = 0x02FC,
  POLYGON = 0x0324,
  POLYLINE = 0x0325,
  SCALE_WINDOW_EXTENT = 0x0410,
  SCALE_VIEWPORT_EXTENT = 0x0412,
  INTERSECT_CLIP = 0x0416,
  ELLIPSE = 0x0418,
  RECTANGLE = 0x041B,
  SET_PIXEL = 0x041F,
  TEXT = 0x0521,
  POLYGONS = 0x0538,
  ROUND_RECTANGLE = 0x061C,
  PAINT_PATTERN = 0x061D,
  CREATE_REGION = 0x06FF,
  ARC = 0x0817,
  PIE = 0x081A,
  CHORD = 0x0830,
  COPY_BITMAP = 0x0940,
  EXTENDED_TEXT = 0x0A32,
  STRETCH_BITMAP = 0x0B41,
  SET_BITMAP_ROWS = 0x0D33,
  STRETCH_DIB = 0x0F43,
};

// Takes a record's parameters in the order in which they are stored.
class Parameters {
 public:
  explicit Parameters(ByteView bytes) : rest_(bytes) {}

  size_t WordsLeft() const { return rest_.size() / 2; }
  ByteView Rest() const { return rest_; }

  // `count` bytes, and the byte that pads an odd count.
  ByteView Take(size_t count) {
    const ByteView taken = Slice(rest_, 0, count);
    // Parameters start on whole words: taking 3 bytes moves on by 4.
    rest_ = Slice(rest_, count + count % 2);
    return taken;
  }
  uint16_t Word() { return LoadU16(Take(2), 0); }
  // Coordinates are signed: the word 0xFFFF is -1 here, but 65535 from Word().
  int Number() { return static_cast<int16_t>(Word()); }
  Color TakeColor() { return Color::FromValue(LoadU32(Take(4), 0)); }
  // The operation fills four bytes, the lowest first, and its table is the third: 0x00CC0020 gives
  // 0xCC.
  uint8_t RasterTable() { return Take(4)[2]; }

  // Braces evaluate their contents from left to right, so x is surely read before y. The arguments
  // of a call have no such order.
  Point TakePoint() { return {Number(), Number()}; }
  Point ReversedPoint() {
    const auto [y, x] = TakePoint();
    return {x, y};
  }
  Size ReversedSize() {
    const auto [width, height] = ReversedPoint();
    return {width, height};
  }
  // The edges are kept as stored, so left may exceed right.
  Rect ReversedRect() {
    const Point last = ReversedPoint();
    const Point first = ReversedPoint();
    return {first.x, first.y, last.x, last.y};
  }
  // The size is read in a statement of its own because it is stored before the corner.
  Rect SizeThenCorner() {
    const Size size = ReversedSize();
    return Rect::At(ReversedPoint(), size);
  }
  Polygon Points(size_t count) {
    Polygon points;
    while (points.size() < count) points.push_back(TakePoint());
    return points;
  }

 private:
  ByteView rest_;
};

// The low four bits of the first word hold the line style. The width is stored as a point, of
// which only x counts.
Pen ReadPen(Parameters& in) {
  constexpr int STYLE_MASK = 0x0F;
  constexpr int INVISIBLE = 5;
  const bool visible = (in.Word() & STYLE_MASK) != INVISIBLE;
  const int width = in.TakePoint().x;
  return {visible ? std::optional(in.TakeColor()) : std::nullopt, width};
}

// Every style but the hollow one paints in its plain colour, so a hatched brush becomes a solid
// one.
Brush ReadBrush(Parameters& in) {
  constexpr int HOLLOW = 1;
  return {in.Word() != HOLLOW ? std::optional(in.TakeColor()) : std::nullopt};
}

// Height, width, slope of the line, slope of the characters, weight, then three flag bytes.
Font ReadFont(Parameters& in) {
  constexpr int SEMIBOLD = 600;
  // Each point read here is a pair of neighbouring words. Its first is kept; the width and the
  // slope of the characters are passed over.
  const int height = in.TakePoint().x;
  const int slope = in.TakePoint().x;
  // A regular weight of 400 stays plain, and 700 turns bold.
  const bool bold = in.Number() >= SEMIBOLD;
  const ByteView flags = in.Take(3);
  return {height, slope, bold, flags[0] != 0, flags[1] != 0, flags[2] != 0};
}

TextAnchor ReadTextAnchor(Parameters& in) {
  enum { FOLLOW = 1, RIGHT = 2, CENTRE = 6, BOTTOM = 8, BASELINE = 24 };
  const int flags = in.Word();
  // All the bits must match, since CENTRE contains the bit of RIGHT, and BASELINE that of BOTTOM.
  // For the same reason the larger value is tested first: 6 would otherwise pass for RIGHT.
  const auto has = [flags](int bits) { return (flags & bits) == bits; };
  return {.across = has(CENTRE) ? 0.5 : has(RIGHT),
          .down = has(BASELINE) ? 1.0 * FONT_ASCENT / FONT_HEIGHT : has(BOTTOM),
          .follows_position = has(FOLLOW)};
}

// All the counts precede all the points. With the words 2, 3, 4 there follow seven points, three
// for the first polygon and four for the second.
std::vector<Polygon> ReadPolygons(Parameters& in) {
  // Taking the counts as a block leaves `in` at the first point, while a second reader goes
  // through them.
  Parameters counts(in.Take(2 * in.Word()));
  std::vector<Polygon> polygons;
  while (counts.WordsLeft() > 0) polygons.push_back(in.Points(counts.Word()));
  return polygons;
}

void SetOrigin(Frame& frame, Point origin) {
  frame.x = origin.x;
  frame.y = origin.y;
}

void OffsetOrigin(Frame& frame, Point offset) {
  frame.x += offset.x;
  frame.y += offset.y;
}

void SetExtent(Frame& frame, Size extent) {
  // An extent of zero would leave no scale between window and viewport, so the old pair stays.
  // Negative extents are accepted.
  if (extent.width == 0 || extent.height == 0) return;
  frame.width = extent.width;
  frame.height = extent.height;
}

void ScaleExtent(Frame& frame, Parameters& in) {
  // Height comes first because y is stored before x, and each divisor before its factor: the words
  // 2, 1 halve an extent.
  for (double* extent : {&frame.height, &frame.width}) {
    // Read even if the pair is then ignored, so that the next one is found in its place.
    const auto [divisor, factor] = in.TakePoint();
    if (divisor != 0 && factor != 0) *extent = *extent * factor / divisor;
  }
}

// Carries out records one at a time on a single drawing context. Tools live outside that context,
// so restoring a state brings back the selected tools but does not undo their creation or
// deletion.
class Player {
 public:
  Player(Canvas& canvas, const Rect& bounds) : canvas_(canvas), context_(canvas, bounds) {}

  // Each function is handled by at most one of the three steps, so the parameters are still unread
  // when that step gets them.
  void Play(Function function, Parameters in) {
    ManageTools(function, in);
    ChangeState(function, in);
    Draw(function, in);
  }

 private:
  struct FreeSlot {};
  struct UnusedTool {};  // A palette or a region: it only takes up a number.
  using Tool = std::variant<FreeSlot, UnusedTool, Pen, Brush, Font>;

  void ManageTools(Function function, Parameters& in);
  void ChangeState(Function function, Parameters& in);
  void Draw(Function function, Parameters& in);

  void AddTool(const Tool& tool);
  void SelectTool(size_t number);
  void DeleteTool(size_t number);
  void RestoreState(int which);
  void DrawArc(Parameters& in, ArcClosure closure);
  void DrawExtendedText(Parameters& in);
  void DrawBitmap(Function function, Parameters& in);
  void PaintPattern(const Rect& area, uint8_t operation);

  Canvas& canvas_;
  DrawingContext context_;
  // Oldest first.
  std::vector<DrawingContext> saved_;
  std::vector<Tool> tools_;
  // The lowest number is on top. It holds the index of each FreeSlot in tools_ exactly once:
  // AddTool removes a number as it fills the slot, and DeleteTool adds one only for a slot in use.
  std::priority_queue<size_t, std::vector<size_t>, std::greater<>> free_numbers_;
};

void Player::ManageTools(Function function, Parameters& in) {
  switch (function) {
    case Function::CREATE_PEN: return AddTool(ReadPen(in));
    case Function::CREATE_BRUSH: return AddTool(ReadBrush(in));
    case Function::CREATE_FONT: return AddTool(ReadFont(in));
    // The pattern is not read; a flat colour stands for it.
    case Function::CREATE_PATTERN_BRUSH:
    case Function::CREATE_DIB_PATTERN_BRUSH: return AddTool(Brush{BUTTON_SHADOW});
    // Tools are numbered by the order of their creation, so leaving these out would give later
    // tools the wrong numbers.
    case Function::CREATE_PALETTE:
    case Function::CREATE_REGION: return AddTool(UnusedTool());
    case Function::SELECT_TOOL: return SelectTool(in.Word());
    case Function::DELETE_TOOL: return DeleteTool(in.Word());
    default: break;
  }
}

void Player::ChangeState(Function function, Parameters& in) {
  constexpr int TRANSPARENT = 1;
  constexpr int WINDING = 2;
  switch (function) {
    case Function::SAVE_STATE:
      // Each entry is a whole copy of the context. Ignoring a save instead would make later
      // restores, which count back from the last one, find the wrong state.
      if (saved_.size() == MAX_SAVED_STATES) throw BadPicture("The metafile nests too deeply");
      return saved_.push_back(context_);
    case Function::RESTORE_STATE: return RestoreState(in.Number());
    case Function::SET_WINDOW_ORIGIN: return SetOrigin(context_.window, in.ReversedPoint());
    case Function::SET_VIEWPORT_ORIGIN: return SetOrigin(context_.viewport, in.ReversedPoint());
    case Function::OFFSET_WINDOW_ORIGIN: return OffsetOrigin(context_.window, in.ReversedPoint());
    case Function::OFFSET_VIEWPORT_ORIGIN:
      return OffsetOrigin(context_.viewport, in.ReversedPoint());
    case Function::SET_WINDOW_EXTENT: return SetExtent(context_.window, in.ReversedSize());
    case Function::SET_VIEWPORT_EXTENT: return SetExtent(context_.viewport, in.ReversedSize());
    case Function::SCALE_WINDOW_EXTENT: return ScaleExtent(context_.window, in);
    case Function::SCALE_VIEWPORT_EXTENT: return ScaleExtent(context_.viewport, in);
    case Function::INTERSECT_CLIP: return context_.IntersectClip(in.ReversedRect());
    case Function::MOVE_TO: context_.position = in.ReversedPoint(); break;
    case Function::SET_TEXT_COLOR: context_.text_color = in.TakeColor(); break;
    case Function::SET_BACKGROUND_COLOR: context_.background = in.TakeColor(); break;
    // Any value but 1 counts as opaque.
    case Function::SET_BACKGROUND_MODE: context_.opaque_text = in.Word() != TRANSPARENT; break;
    case Function::SET_TEXT_ALIGNMENT: context_.text_anchor = ReadTextAnchor(in); break;
    case Function::SET_FILL_RULE:
      context_.fill_rule = in.Word() == WINDING ? FillRule::WINDING : FillRule::ALTERNATE;
      break;
    default: break;
  }
}

void Player::Draw(Function function, Parameters& in) {
  switch (function) {
    case Function::LINE_TO: return context_.LineTo(in.ReversedPoint());
    case Function::POLYLINE: return context_.DrawLines(in.Points(in.Word()));
    case Function::POLYGON: return context_.DrawPolygons(std::array{in.Points(in.Word())});
    case Function::POLYGONS: return context_.DrawPolygons(ReadPolygons(in));
    case Function::RECTANGLE: return context_.DrawRectangle(in.ReversedRect());
    case Function::ROUND_RECTANGLE: {
      // The corner is stored before the rectangle, so it must be read before the call, whose
      // arguments have no fixed order.
      const Size corner = in.ReversedSize();
      return context_.DrawRectangle(in.ReversedRect(), corner);
    }
    case Function::ELLIPSE: return context_.DrawEllipse(in.ReversedRect());
    case Function::ARC: return DrawArc(in, ArcClosure::OPEN);
    case Function::CHORD: return DrawArc(in, ArcClosure::CHORD);
    case Function::PIE: return DrawArc(in, ArcClosure::PIE);
    case Function::SET_PIXEL: {
      const Color color = in.TakeColor();
      return context_.DrawPixel(in.ReversedPoint(), color);
    }
    case Function::TEXT: {
      // Here the text precedes its position. Take also skips the byte that pads an odd length,
      // without which the position would be read one byte too early.
      const std::string_view text = AsText(in.Take(in.Word()));
      return context_.DrawText(in.ReversedPoint(), text);
    }
    case Function::EXTENDED_TEXT: return DrawExtendedText(in);
    case Function::PAINT_PATTERN: {
      const uint8_t operation = in.RasterTable();
      return PaintPattern(in.SizeThenCorner(), operation);
    }
    case Function::COPY_BITMAP:
    case Function::STRETCH_BITMAP:
    case Function::STRETCH_DIB:
    case Function::SET_BITMAP_ROWS: return DrawBitmap(function, in);
    default: break;
  }
}

// A new tool takes the lowest free number.
void Player::AddTool(const Tool& tool) {
  if (!free_numbers_.empty()) {
    tools_[free_numbers_.top()] = tool;
    free_numbers_.pop();
  } else if (tools_.size() < MAX_TOOLS) {
    // Beyond the limit a new tool is dropped without an error.
    tools_.push_back(tool);
  }
}

// Copies the tool into the context, so deleting it later does not change what is drawn with.
// Selecting a free slot, a palette or a region changes nothing, nor does an unknown number.
void Player::SelectTool(size_t number) {
  if (number >= tools_.size()) return;
  if (const auto* pen = std::get_if<Pen>(&tools_[number])) context_.pen = *pen;
  if (const auto* brush = std::get_if<Brush>(&tools_[number])) context_.brush = *brush;
  if (const auto* font = std::get_if<Font>(&tools_[number])) context_.font = *font;
}

void Player::DeleteTool(size_t number) {
  // Freeing a slot twice would put its number into free_numbers_ twice, and two later tools would
  // then share it.
  if (number >= tools_.size() || std::holds_alternative<FreeSlot>(tools_[number])) return;
  tools_[number] = FreeSlot();
  free_numbers_.push(number);
}

// States are counted from 1 upward, or from -1 back from the last one saved.
void Player::RestoreState(int which) {
  // With three states saved, -1 gives index 2 and 1 gives index 0. A `which` of 0 gives -1 and is
  // ignored, like any number out of range.
  const ptrdiff_t index = which < 0 ? std::ssize(saved_) + which : which - 1;
  if (index < 0 || index >= std::ssize(saved_)) return;
  context_ = saved_[index];
  // The restored state goes too, with all those saved after it: restoring -2 of three leaves one.
  saved_.erase(saved_.begin() + index, saved_.end());
}

void Player::DrawArc(Parameters& in, ArcClosure closure) {
  // The end is stored before the start, and the box comes last.
  const Point end = in.ReversedPoint();
  const Point start = in.ReversedPoint();
  context_.DrawArc(in.ReversedRect(), start, end, closure);
}

void Player::DrawExtendedText(Parameters& in) {
  enum { OPAQUE = 2, CLIPPED = 4 };
  const Point point = in.ReversedPoint();
  const size_t length = in.Word();
  const int options = in.Word();

  // A copy, so that a clip to the box ends with this text. Only the position is carried back, as
  // the text may have moved it.
  DrawingContext context = context_;
  if ((options & (OPAQUE | CLIPPED)) != 0) {
    // The box is present only with one of these options; otherwise the text follows at once.
    // Unlike most rectangles it is stored left edge first.
    const Rect box = {in.Number(), in.Number(), in.Number(), in.Number()};
    if ((options & OPAQUE) != 0) context.FillBackground(box);
    if ((options & CLIPPED) != 0) context.IntersectClip(box);
  }
  context.DrawText(point, AsText(in.Take(length)));
  context_.position = context.position;
}

//   COPY_BITMAP      operation, source corner, size, corner, bitmap
//   STRETCH_BITMAP   operation, source size, source corner, size, corner, bitmap
//   STRETCH_DIB      operation, usage, source size, source corner, size, corner, bitmap
//   SET_BITMAP_ROWS  usage, row count, first row, source corner, size, corner, bitmap
//
// The first two may come without a bitmap, and then have a spare word before the size.
void Player::DrawBitmap(Function function, Parameters& in) {
  const bool copies = function == Function::COPY_BITMAP || function == Function::STRETCH_BITMAP;
  const bool stretches = function == Function::STRETCH_BITMAP || function == Function::STRETCH_DIB;
  // A function's high byte counts its words without a bitmap.
  const bool bare = copies && in.WordsLeft() == static_cast<size_t>(function) >> 8;

  // In SET_BITMAP_ROWS these four bytes are the usage and the row count, so their value is dropped
  // for a plain copy.
  const uint8_t stored_operation = in.RasterTable();
  const uint8_t operation = copies || stretches ? stored_operation : RasterOperation::COPY;
  // The usage of STRETCH_DIB, or the first row of SET_BITMAP_ROWS.
  if (!copies) in.Word();
  const Size source_size = stretches ? in.ReversedSize() : Size();
  Point source_corner = in.ReversedPoint();
  if (bare) in.Word();
  const Rect to = in.SizeThenCorner();
  if (bare) return PaintPattern(to, operation);

  const Dib bitmap(in.Rest());
  const auto [width, height] = bitmap.Dimensions();
  // Paid before decoding, so that a bitmap beyond the budget is not unpacked at all. The constant
  // makes the product 64-bit.
  if (!canvas_.Spend(DECODED_PIXEL_COST * width * height)) return;
  // Without a source size the picture is not stretched, and the target's size serves for both.
  const Size size = stretches ? source_size : Size{to.Width(), to.Height()};
  // The last two measure their source from the bitmap's bottom row.
  if (!copies) source_corner.y = height - source_corner.y - size.height;
  context_.DrawPicture(bitmap.Decode(), Rect::At(source_corner, size), to, operation);
}

// Also serves bitmap records without a bitmap. DrawPicture wants a source in any case, so it gets
// a canvas of one pixel.
void Player::PaintPattern(const Rect& area, uint8_t operation) {
  const Canvas no_source({1, 1});
  context_.DrawPicture(no_source, no_source.Bounds(), area, operation);
}

}  // namespace

// Runs the records in order until an end record or the end of the bytes. What was drawn before a
// failure stays on the canvas.
void PlayMetafile(Canvas& canvas, ByteView metafile, const Rect& bounds) {
  if (LoadU16(metafile, 2) != HEADER_SIZE / 2) throw BadPicture("The metafile has no known header");
  canvas.LimitWork(MAX_WORK);
  Player player(canvas, bounds);

  for (ByteView rest = Slice(metafile, HEADER_SIZE); !rest.empty();) {
    // The size includes the record's own header: 5 words are 10 bytes, of which 4 are parameters.
    const ByteView record = Slice(rest, 0, size_t{2} * LoadU32(rest, 0));
    const Function function{LoadU16(record, 4)};
    if (function == Function::END) break;
    player.Play(function, Parameters(record.subspan(RECORD_HEADER_SIZE)));
    // Text and bitmaps just stop when the canvas refuses their cost. Asking for no work after each
    // record turns a spent budget into an error.
    if (!canvas.Spend(0)) throw BadPicture("The metafile takes too long to draw");
    rest = rest.subspan(record.size());
  }
  // The records may have narrowed the clip, which should not bind what the caller draws next.
  canvas.SetClip(canvas.Bounds());
}

}  // namespace kestrune::platform
