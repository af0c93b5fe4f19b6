// Puts a content stream together from pieces of other streams, so that it is well-formed.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/protocol/content_stream.h"
#include "engine/protocol/word_rule.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {

// Calls `visit(unit, its bytes)` for each unit of `stream`, up to an item that is cut short.
template <typename Visit>
void ForEachUnit(ByteView stream, Visit visit) {
  for (protocol::ContentCursor cursor(stream); !cursor.AtEnd();) {
    const ByteView rest = cursor.Rest();
    if (protocol::IsTagByte(rest.front())) {
      const auto header = protocol::ReadItemHeader(rest);
      if (!header || rest.size() - header->size < header->payload_length) return;
    }
    const protocol::ContentUnit unit = cursor.Next();
    visit(unit, rest.first(rest.size() - cursor.Rest().size()));
  }
}

// A piece may hold the begin of a range, a link or the heading without its end, or the other way
// round. An end with nothing to end is left out, and so is a second begin; whatever stays open is
// closed at the finish. No text is ever left out, and words of two pieces never run together.
class BalancedWriter {
 public:
  // `rule` must outlive the writer.
  explicit BalancedWriter(const protocol::WordRule& rule) : rule_(rule) {}

  void Write(ByteView piece);

  // The begin or end of a range that may be taken out again, and so does not keep words apart.
  void WriteMark(protocol::RangeCode code, uint32_t item);

  // The writer is spent.
  Bytes Finish();

 private:
  void WriteText(uint8_t byte, uint8_t next);
  bool Admit(const protocol::ContentUnit& unit);
  bool AdmitRange(const protocol::ContentUnit& unit);
  bool AdmitLink(const protocol::ContentUnit& unit);
  void CloseLinks();

  const protocol::WordRule& rule_;
  Bytes stream_;

  std::vector<uint32_t> open_ranges_;
  size_t open_groups_ = 0;
  size_t open_links_ = 0;
  bool link_has_text_ = false;
  int heading_toggles_ = 0;

  uint8_t last_ = 0;  // The last two bytes of text, or 0 where something has parted the words.
  uint8_t before_last_ = 0;
  bool at_seam_ = false;  // The next text did not follow those bytes where it came from.
};

}  // namespace kestrune::engine
