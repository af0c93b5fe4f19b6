// Each picture is drawn from the icons and the built-in font when it is asked for. The sizes and
// places here must agree with the hot spots of the image maps.
#include "gateway/resources/bitmaps.h"

#include <algorithm>
#include <string>

#include "gateway/resources/icons.h"
#include "platform/graphics/dib.h"
#include "platform/graphics/font.h"
#include "platform/system/ascii.h"

namespace kestrune::gateway {
namespace {

using namespace platform;

constexpr Color NAVY = {24, 48, 112};
constexpr Color FACE = {224, 226, 230};

// The plus, the minus and the empty picture share this size, so one can take another's place
// without moving what follows.
constexpr Size BRANCH_SIZE = {20, 10};
constexpr Size HIT_MARK_SIZE = {10, 10};
constexpr Size NOTE_SIZE = {12, 12};
constexpr Size BUTTON_SIZE = {53, 37};
constexpr Size LOGO_SIZE = {87, 37};
constexpr Size DEPTH_BAR_SIZE = {236, 20};
constexpr Size DEPTH_BUTTON_SIZE = {21, 20};
// The buttons for depths 1 to 9 fill 9 * 21 = 189 pixels. After a gap of 11, "All" takes the
// remaining 36 of the 236.
constexpr int ALL_LEVELS_LEFT = 200;
constexpr int ALL_LEVELS = 10;
// Counted from the top of the canvas and not of the button, so a labelled button has to begin at y
// = 0.
constexpr int LABEL_TOP = 20;

enum class Facing { AS_DRAWN, MIRRORED };

struct Button {
  std::string_view label;
  std::string_view icon;
  Facing facing = Facing::AS_DRAWN;
};

constexpr Button DOCUMENT = {"Document", icons::DOCUMENT};
constexpr Button CONTENTS = {"Contents", icons::CONTENTS};
constexpr Button SEARCH = {"Search", icons::SEARCH};
constexpr Button CLEAR = {"Clear", icons::CLEAR};
constexpr Button PREVIOUS = {"Previous", icons::NEXT, Facing::MIRRORED};
constexpr Button NEXT = {"Next", icons::NEXT};
constexpr Button PREVIOUS_HIT = {"Prev. Hit", icons::NEXT_HIT, Facing::MIRRORED};
constexpr Button NEXT_HIT = {"Next Hit", icons::NEXT_HIT};
constexpr Button HELP = {"Help", icons::HELP};

// A letter without a case of its own, k among them, is drawn black. The dot never gets here, since
// CentreIcon skips it.
Color Ink(char letter) {
  switch (letter) {
    case 'w': return WHITE;
    case 'g': return BUTTON_SHADOW;
    case 'n': return NAVY;
    case 'b': return {176, 212, 244};
    case 'y': return {255, 236, 128};
    case 'r': return {200, 24, 24};
    case 'o': return {216, 140, 40};
    default: return BLACK;
  }
}

// Takes the width from the first row, so an icon needs at least two rows, all of the same length.
void CentreIcon(Canvas& canvas, const Rect& area, std::string_view icon,
                Facing facing = Facing::AS_DRAWN) {
  // The icons begin with a line break after the opening of the raw string. Left in, it would make
  // the width 0.
  icon = Trim(icon);
  const int width = static_cast<int>(icon.find('\n'));
  // The last row has no line break after it, hence the 1.
  const int height = 1 + static_cast<int>(std::ranges::count(icon, '\n'));
  // What is left over is halved and rounded down: the 9 by 9 plus in a 20 by 10 picture begins at
  // x = 5, y = 0.
  const int left = area.left + (area.Width() - width) / 2;
  for (int y = area.top + (area.Height() - height) / 2; !icon.empty(); ++y) {
    // Takes the row and its line break off the icon, which is empty after the last row and so ends
    // the loop.
    const std::string_view row = TakeUntil(icon, '\n');
    for (int x = 0; x < width; ++x) {
      // Mirroring only reverses the column that is read: in an icon 8 wide, x = 0 takes column 7.
      const char letter = row[facing == Facing::MIRRORED ? width - 1 - x : x];
      if (letter != '.') canvas.SetPixel({left + x, y}, Ink(letter));
    }
  }
}

void CentreText(Canvas& canvas, const Rect& area, std::string_view text, const TextStyle& style) {
  const Size size = MeasureText(text, style);
  // The 1 puts an odd spare pixel on the left: text 30 wide in an area of 49 gets 10 before it and
  // 9 after. The text is also raised by one pixel.
  DrawText(canvas,
           {area.left + (area.Width() - size.width + 1) / 2,
            area.top + (area.Height() - size.height) / 2 - 1},
           text, style);
}

// A pressed button is filled with navy and lacks the inner bevel, so callers give its label a
// white colour.
void DrawButtonFace(Canvas& canvas, const Rect& area, bool pressed) {
  canvas.FillRect(area, pressed ? NAVY : FACE);
  canvas.FrameRect(area, BUTTON_FACE, BUTTON_SHADOW);
  if (!pressed) canvas.FrameRect(area.Inset(1), BUTTON_HIGHLIGHT, BUTTON_FACE);
}

void DrawLabelledIcon(Canvas& canvas, const Rect& area, const Button& button,
                      const TextStyle& style) {
  const Rect inside = area.Inset(2);
  // For a button 37 high this area runs from y = 3 to 21. An icon of 13 rows then begins at y = 5
  // and ends above the label.
  CentreIcon(canvas, {inside.left, inside.top + 1, inside.right, LABEL_TOP + 1}, button.icon,
             button.facing);
  CentreText(canvas, {inside.left, LABEL_TOP, inside.right, inside.bottom}, button.label, style);
}

Canvas Icon(Size size, std::string_view icon, Facing facing = Facing::AS_DRAWN) {
  Canvas canvas(size);
  CentreIcon(canvas, canvas.Bounds(), icon, facing);
  return canvas;
}

Canvas ButtonBar(std::initializer_list<Button> buttons) {
  Canvas canvas({BUTTON_SIZE.width * static_cast<int>(buttons.size()), BUTTON_SIZE.height});
  Rect area = Rect::At({}, BUTTON_SIZE);
  for (const Button& button : buttons) {
    DrawButtonFace(canvas, area, false);
    DrawLabelledIcon(canvas, area, button, {});
    // The next button begins where this one ends, without a gap, so button n covers x from 53 * (n
    // - 1) up to 53 * n.
    area = Rect::At({area.right, 0}, BUTTON_SIZE);
  }
  return canvas;
}

// A depth of 10 shows "All" as pressed; a number outside 1 to 10 would leave every button
// unpressed.
Canvas DepthBar(int shown_depth) {
  Canvas canvas(DEPTH_BAR_SIZE);
  const auto draw = [&](int depth, const Rect& area, std::string_view label) {
    const bool shown = depth == shown_depth;
    DrawButtonFace(canvas, area, shown);
    CentreText(canvas, area, label, {.color = shown ? WHITE : BLACK, .bold = shown});
  };
  for (int depth = 1; depth < ALL_LEVELS; ++depth) {
    // Depth 3 begins at x = 42.
    draw(depth, Rect::At({(depth - 1) * DEPTH_BUTTON_SIZE.width, 0}, DEPTH_BUTTON_SIZE),
         std::to_string(depth));
  }
  draw(ALL_LEVELS, {ALL_LEVELS_LEFT, 0, DEPTH_BAR_SIZE.width, DEPTH_BAR_SIZE.height}, "All");
  return canvas;
}

Canvas Logo() {
  Canvas canvas(LOGO_SIZE);
  DrawButtonFace(canvas, canvas.Bounds(), true);
  DrawLabelledIcon(canvas, canvas.Bounds(), {"KESTRUNE", icons::KESTREL},
                   {.color = WHITE, .bold = true});
  return canvas;
}

Canvas Draw(BitmapId id) {
  switch (id) {
    case BitmapId::EMPTY: return Canvas(BRANCH_SIZE);
    case BitmapId::PLUS: return Icon(BRANCH_SIZE, icons::PLUS);
    case BitmapId::MINUS: return Icon(BRANCH_SIZE, icons::MINUS);
    case BitmapId::HIT_LEFT: return Icon(HIT_MARK_SIZE, icons::HIT_MARK);
    case BitmapId::HIT_RIGHT: return Icon(HIT_MARK_SIZE, icons::HIT_MARK, Facing::MIRRORED);
    case BitmapId::NOTE: return Icon(NOTE_SIZE, icons::NOTE);
    case BitmapId::LOGO: return Logo();
    case BitmapId::QUERY_BAR: return ButtonBar({DOCUMENT, CONTENTS, SEARCH, CLEAR});
    case BitmapId::SHORT_QUERY_BAR:
    case BitmapId::INFORMATION_BAR: return ButtonBar({DOCUMENT, CONTENTS, SEARCH});
    case BitmapId::DOCUMENT_BAR:
    case BitmapId::CONTENTS_BAR: return ButtonBar({DOCUMENT, CONTENTS, SEARCH, PREVIOUS, NEXT});
    case BitmapId::DOCUMENT_HITS_BAR:
    case BitmapId::CONTENTS_HITS_BAR:
      return ButtonBar({DOCUMENT, CONTENTS, SEARCH, PREVIOUS, NEXT, PREVIOUS_HIT, NEXT_HIT});
    case BitmapId::HELP_BUTTON: return ButtonBar({HELP});
    case BitmapId::NEXT_HIT_BUTTON: return ButtonBar({NEXT_HIT});
    case BitmapId::PREVIOUS_HIT_BUTTON: return ButtonBar({PREVIOUS_HIT});
    default:
      // Any value without a case is taken for a depth bar: 103 gives depth 3, and 110 gives 10,
      // which is "All". A new picture therefore needs a case of its own above.
      return DepthBar(1 + static_cast<int>(id) - static_cast<int>(BitmapId::FIRST_DEPTH_BAR));
  }
}

}  // namespace

Bytes LoadBitmapResource(BitmapId id) {
  // The hit mark is drawn in red alone, so together with the background it needs just two colours.
  const bool two_colors = id == BitmapId::HIT_LEFT || id == BitmapId::HIT_RIGHT;
  return MakeDib(Draw(id), two_colors ? 1 : 4);
}

}  // namespace kestrune::gateway
