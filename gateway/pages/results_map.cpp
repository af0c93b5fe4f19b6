/*
 * Draws the query map from a list in which each operator comes after its operands. CollectNode
 * copies the nodes out while the ClientLock is held, and MapPainter then works through them with
 * right_ends_ as a stack: a leaf pushes its right end, and an operator takes those of its operands
 * off and pushes its own. The nodes must therefore be drawn in the order in which they were read.
 */
#include "gateway/pages/results_map.h"

#include <algorithm>

#include "gateway/images/memory_canvas.h"
#include "platform/graphics/font.h"

namespace kestrune::gateway {
namespace {

using platform::Point;

constexpr int MARGIN = 5;
constexpr int CONNECTOR_WIDTH = 10;
constexpr size_t MAX_ERROR_SIZE = 272;

struct Node {
  int kind;
  int operand_count;
  std::string label;
};

int CollectNode(void* nodes, int kind, int operand_count, const char* text, int32_t hit_count) {
  std::string label = text;
  if (kind == QUERY_MAP_ERROR) {
    label = label.substr(0, MAX_ERROR_SIZE);
  } else if (hit_count >= 0) {  // A node that was not evaluated has no count.
    label += " - " + std::to_string(hit_count);
  }
  static_cast<std::vector<Node>*>(nodes)->push_back({kind, operand_count, std::move(label)});
  return 1;
}

// Each node after its operands.
std::vector<Node> ReadNodes(const DocumentView& view) {
  const ClientLock lock;
  std::vector<Node> nodes;
  Require(KbxX_EnumQueryMap(view.Handle(), CollectNode, &nodes), 144);
  return nodes;
}

class MapPainter {
 public:
  explicit MapPainter(platform::Canvas& canvas) : canvas_(canvas) {
    using namespace platform;
    canvas.FillRect(canvas.Bounds(), BUTTON_FACE);
    canvas.FrameRect(canvas.Bounds(), BUTTON_FACE, WINDOW_FRAME);
    canvas.FrameRect(canvas.Bounds().Inset(1), BUTTON_HIGHLIGHT, BUTTON_SHADOW);
  }

  void DrawQueryMapNode(const Node& node) {
    // The count is cut to the nodes that are waiting, so the index below cannot fall before the
    // start of right_ends_. An operator for which none is waiting is drawn as a leaf.
    const size_t operands = std::min<size_t>(node.operand_count, right_ends_.size());
    if (node.kind != QUERY_MAP_OPERATOR || operands == 0) {
      DrawLabel(node, next_leaf_);
      next_leaf_.y += platform::FONT_HEIGHT;
      return;
    }
    const Point first = right_ends_[right_ends_.size() - operands];
    const Point last = right_ends_.back();
    // The operands go before DrawLabel pushes the operator, which then waits as an operand itself.
    // `first` and `last` are copies and outlive this.
    right_ends_.resize(right_ends_.size() - operands);
    // With right ends at x 65 and 59 the label starts at 75, midway between the two rows. A single
    // operand keeps its row.
    const Point place = {std::max(first.x, last.x) + CONNECTOR_WIDTH,
                         first.y + (last.y - first.y) / 2};
    DrawLabel(node, place);
    Connect(first, place);
    Connect(last, place);
  }

 private:
  void DrawLabel(const Node& node, Point place) {
    const platform::TextStyle style = {
        .color = node.kind == QUERY_MAP_ERROR ? platform::RED : platform::BLACK,
        .background = platform::BUTTON_FACE};
    platform::DrawText(canvas_, place, node.label, style);
    right_ends_.push_back({place.x + platform::MeasureText(node.label).width, place.y});
  }

  void Connect(Point operand, Point label) {
    constexpr int MIDDLE = platform::FONT_HEIGHT / 2;
    const int bend = label.x - CONNECTOR_WIDTH / 2;
    // From a right end at 65 to a label at 75, the line runs from 66 to the bend at 70, along it
    // to the label's row, and on to 74.
    const Point corners[] = {{operand.x + 1, operand.y + MIDDLE},
                             {bend, operand.y + MIDDLE},
                             {bend, label.y + MIDDLE},
                             {label.x - 1, label.y + MIDDLE}};
    canvas_.DrawLines(corners, platform::BLACK);
  }

  platform::Canvas& canvas_;
  std::vector<Point> right_ends_;  // The top right corners of the nodes that wait for an operator.
  Point next_leaf_ = {MARGIN, MARGIN};
};

}  // namespace

void DrawResultsMap(const DocumentView& view, Page& page) {
  const platform::Size size = page.configuration.options.map_size;
  auto canvas = MemoryCanvas::Create(MemoryCanvas::MAX_BITS_PER_PIXEL, size.width, size.height);
  MapPainter painter(canvas);
  for (const Node& node : ReadNodes(view)) painter.DrawQueryMapNode(node);
  page.SendGif(canvas.ToGif(), /*with_length=*/false);
}

}  // namespace kestrune::gateway
