/*
 * Reads one record into a TocLine and writes it as an entry of nested HTML definition lists.
 * ReadTocLine gathers the pieces through the CollectTocContent callback and then adds the hit
 * count and branch state. TocLineWriter keeps depth_ from one line to the next, so the lines must
 * be written in the order in which they stand on the page.
 */
#include "gateway/pages/toc_line.h"

#include <utility>

namespace kestrune::gateway {
namespace {

using enum TocLine::Piece::Kind;

constexpr uint32_t MAX_SHOWN_HIT_COUNT = 999;

struct LineReader {
  VirezuduHandle* infobase;
  TocLine line = {};
};

int CollectTocContent(void* line_reader, int message, uintptr_t value1, uintptr_t value2) {
  auto& [infobase, line] = *static_cast<LineReader*>(line_reader);
  switch (message) {
    case CONTENT_LEVEL:
      Kbx_GetLevelDepth(infobase, reinterpret_cast<const ItemId*>(value1), &line.depth);
      break;
    case CONTENT_TEXT:
      // value2 is the length of the text, and the piece takes its own copy.
      line.pieces.push_back({TEXT, {reinterpret_cast<const char*>(value1), value2}});
      break;
    case CONTENT_EXCERPT: line.pieces.push_back({TEXT, "..."}); break;
    case CONTENT_HIT: line.pieces.push_back({value1 != 0 ? HIT_BEGIN : HIT_END}); break;
    case CONTENT_TAB:
    case CONTENT_LINE_BREAK: line.pieces.push_back({BREAK}); break;
  }
  return 1;
}

}  // namespace

TocLine ReadTocLine(const TocView& view, uint32_t position) {
  LineReader reader = {view.Infobase()};
  TocLine& line = reader.line;
  line.position = position;
  Require(KbxX_GetRecordID(view.Handle(), position, &line.id), 497);
  Require(KbxX_ReadRecord(view.Handle(), position, CollectTocContent, &reader), 497);

  if (uint32_t count = 0; view.IsSearched()) {
    // When the count cannot be read, the line is returned at once, and the branch state is not
    // asked for either. `line` is a reference, so without the explicit move the pieces would be
    // copied.
    if (KbxX_GetBranchHits(view.Handle(), position, &count) != STATUS_OK) return std::move(line);
    line.hit_count = count;
  }
  if (int state = 0; KbxX_GetBranchPlusMinus(view.Handle(), position, &state) == STATUS_OK) {
    line.branch = state;
  }
  return std::move(line);
}

void TocLineWriter::WriteTocLine(const TocLine& line) {
  MoveToDepth(line.depth);
  page_.Write("<DD>\n");
  bool started = false;
  bool hit_pending = false;
  for (const auto& [kind, text] : line.pieces) {
    switch (kind) {
      case HIT_BEGIN: hit_pending = true; break;
      case HIT_END: page_.WriteHitMark(false); break;
      case BREAK: page_.Write("</DD>\n"); break;
      case TEXT:
        // Count, icon and link start go before the first text. A begin mark waits for text too, so
        // that it falls inside the link and not before the count.
        if (!std::exchange(started, true)) WriteLineStart(line);
        if (std::exchange(hit_pending, false)) page_.WriteHitMark(true);
        page_.Write("%s", RunningText{text});
    }
  }
  page_.Write("</A>\n</DD>\n");
}

// From depth 0 to 2 this writes DL, DD, DL; back to 1 it closes one DL. Depth 0 closes every open
// list, and an equal depth writes nothing.
void TocLineWriter::MoveToDepth(uint32_t depth) {
  // A list inside an item, so that each depth stands further in than the one above it.
  for (; depth_ < depth; ++depth_) {
    if (depth_ > 0) page_.Write("<DD>\n");
    page_.Write("<DL>\n");
  }
  for (; depth_ > depth; --depth_) page_.Write("</DL>\n");
}

void TocLineWriter::WriteLineStart(const TocLine& line) {
  if (line.hit_count) WriteHitCount(*line.hit_count);
  if (line.branch) WriteBranchIcon(*line.branch, line.position);
  const auto& id = line.id.parts;
  page_.Write("<A href=\"%s/doc/{%d,%d,%d,%d}%s?\">", page_.QueryUrl(), id[0], id[1], id[2], id[3],
              page_.OptionSuffix());
}

// A column of three digits, in which a spacer is about as wide as one.
void TocLineWriter::WriteHitCount(uint32_t count) {
  // A count of 7 gets two spacers, 42 gets one, and 0 gets three and no digit. From 1000 on there
  // are none, and the capped number is shown.
  for (const uint32_t first_without_spacer : {1, 10, 100}) {
    if (count < first_without_spacer) page_.Write(SPACER);
  }
  if (count > MAX_SHOWN_HIT_COUNT) {
    page_.Write("&gt;%d", MAX_SHOWN_HIT_COUNT);
  } else if (count > 0) {
    page_.Write("%d", count);
  }
  page_.Write(SPACER);
}

void TocLineWriter::WriteBranchIcon(int branch, uint32_t position) {
  const auto write_icon = [this](std::string_view name) {
    page_.Write("<IMG ALIGN=MIDDLE SRC=\"%s?\" >", page_.StandardObjectUrl(name));
  };
  if (branch == KBX_BRANCH_CAN_EXPAND || branch == KBX_BRANCH_CAN_COLLAPSE) {
    const bool expands = branch == KBX_BRANCH_CAN_EXPAND;
    // The address is made with first_, while the record to expand or collapse is named by its
    // position in the command.
    page_.Write("<A HREF=\"%s?%s={@%d}\">", page_.TocUrl(first_), expands ? "expand" : "collapse",
                position);
    write_icon(expands ? "plus.gif" : "minus.gif");
    page_.Write("</A>");
  } else {
    write_icon("empty.gif");
  }
  page_.Write(SPACER);
}

}  // namespace kestrune::gateway
