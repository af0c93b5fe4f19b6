// Positions in a content stream, as hit location and the decoder both count them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "client/core/catalog.h"
#include "engine/protocol/content_stream.h"

namespace kestrune::client {

// How many notes and popups may be open at once.
constexpr size_t MAX_GROUP_DEPTH = 256;

// Ascending positions: by turns the first unit of a range and the first unit after it.
using RangeList = std::vector<uint32_t>;

struct Unit : protocol::ContentUnit {
  uint32_t item = 0;   // Of TAG_ITEM_RANGE.
  ByteView name = {};  // Of a jump destination or a bookmark.
};

// Each text byte, token and tagged item is one unit, and so is a jump destination or a bookmark
// from its range's begin to its end. Throws CLIENT_ERR_BAD_VMX when the content ends inside one.
class UnitReader {
 public:
  UnitReader(const Catalog& catalog, ByteView content)
      : built_in_(catalog.BuiltIn()), cursor_(content) {}

  // Of the next unit.
  uint32_t Position() const { return position_; }
  uint8_t Peek() const { return cursor_.Peek(); }

  Unit Next() {
    ++position_;
    return protocol::IsTagByte(Peek()) ? NextItem() : Unit{cursor_.Next()};
  }

  // Takes the text that comes next, at most `limit` bytes of it.
  ByteView NextText(size_t limit = SIZE_MAX) {
    const ByteView text = cursor_.NextText(limit);
    position_ += static_cast<uint32_t>(text.size());
    return text;
  }

 private:
  Unit NextItem();

  const BuiltInItems& built_in_;
  protocol::ContentCursor cursor_;
  uint32_t position_ = 0;
};

}  // namespace kestrune::client
