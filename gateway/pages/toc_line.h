// One line of a table of contents: a heading, or the words around a record's hits.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gateway/pages/page.h"
#include "gateway/pages/query_view.h"

namespace kestrune::gateway {

struct TocLine {
  struct Piece {
    enum class Kind { TEXT, HIT_BEGIN, HIT_END, BREAK } kind;
    std::string text = {};
  };

  uint32_t position = 0;
  RecordId id = {};
  uint32_t depth = 0;
  std::optional<uint32_t> hit_count;  // In its branch; none without a search.
  std::optional<int> branch;          // A KBX_BRANCH_ state; none when it is not known.
  std::vector<Piece> pieces;
};

// Needs the ClientLock.
TocLine ReadTocLine(const TocView& view, uint32_t position);

// Writes the lines of one page as nested lists.
class TocLineWriter {
 public:
  TocLineWriter(Page& page, uint32_t first_position) : page_(page), first_(first_position) {}

  void WriteTocLine(const TocLine& line);

 private:
  void MoveToDepth(uint32_t depth);
  void WriteLineStart(const TocLine& line);
  void WriteHitCount(uint32_t count);
  void WriteBranchIcon(int branch, uint32_t position);

  Page& page_;
  const uint32_t first_;
  uint32_t depth_ = 0;
};

}  // namespace kestrune::gateway
