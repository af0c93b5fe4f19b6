// The framing of a record's content stream, which the engine and the client library share.
// docs/content-stream.md describes the payloads. A stream is a series of units:
//
//   text         | 32..255 |
//   token        | 0..15 |
//   tagged item  | 16..31 | sub-code | length 0..127 | payload |
//                | 16..31 | sub-code | 0x80 + length / 256 | length % 256 | payload |
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/system/bytes.h"

namespace kestrune::protocol {

// The enumerations are plain because their names are compared with, and appended as, raw bytes.
enum Token : uint8_t {
  TOKEN_HEADING_TOGGLE = 0,  // The first opens the heading text, the second closes it.
  TOKEN_TAB = 8,
  TOKEN_PARAGRAPH_BREAK = 9,
  TOKEN_LINE_BREAK = 10,
  TOKEN_GROUP_END = 11,  // Ends a note or popup; outside of one it is a lone end mark.
  TOKEN_TABLE_BREAK_3 = 12,
  TOKEN_TABLE_BREAK_2 = 13,
  TOKEN_TABLE_BREAK_1 = 14,
  TOKEN_END_OF_CONTENT = 15,  // Never stored: it stands for what follows the last byte.
};

enum Tag : uint8_t {
  TAG_ITEM_RANGE = 16,
  TAG_CHARACTER = 20,
  TAG_PARAGRAPH = 21,
  TAG_LINK = 22,
  TAG_OBJECT = 23,
  TAG_TABLE = 24,
};

enum RangeCode : uint8_t { RANGE_BEGIN = 0, RANGE_END = 1 };

enum CharacterCode : uint8_t {
  CHARACTER_STYLE = 0,
  CHARACTER_BOLD = 1,  // The first of eight flags.
  CHARACTER_ITALIC = 2,
  CHARACTER_UNDERLINE = 3,
  CHARACTER_STRIKEOUT = 4,
  CHARACTER_HIDDEN = 5,
  CHARACTER_LAST_FLAG = 8,
  CHARACTER_TYPEFACE = 9,
  CHARACTER_SIZE = 10,
  CHARACTER_COLOUR_1 = 11,
  CHARACTER_COLOUR_2 = 12,
  CHARACTER_VALUE = 13,
  CHARACTER_DATA = 14,
};

enum ParagraphCode : uint8_t {
  PARAGRAPH_STYLE = 0,
  PARAGRAPH_P1 = 1,
  PARAGRAPH_P2 = 2,
  PARAGRAPH_P3 = 3,
  PARAGRAPH_P4 = 4,
  PARAGRAPH_P5 = 5,
  PARAGRAPH_P6 = 6,
  PARAGRAPH_OLDER_P7_TO_P9 = 7,
  PARAGRAPH_STOPS = 8,
  PARAGRAPH_OLDER_BORDER = 9,
  PARAGRAPH_GROUP_OPEN = 10,  // Opens a note.
  PARAGRAPH_P7 = 11,
  PARAGRAPH_P8 = 12,
  PARAGRAPH_P9 = 13,
  PARAGRAPH_FIRST_EDGE = 14,
  PARAGRAPH_LAST_EDGE = 17,
  PARAGRAPH_SHADING = 18,
  PARAGRAPH_F1 = 19,
  PARAGRAPH_F2 = 20,
};

enum LinkCode : uint8_t {
  LINK_END = 0,
  LINK_JUMP = 1,
  LINK_QUERY = 2,
  LINK_OBJECT = 3,
  LINK_POPUP = 4,  // Opens a popup.
  LINK_PROGRAM = 5,
};

enum ObjectCode : uint8_t { OBJECT_EMBEDDED = 0, OBJECT_VALUE = 1 };

enum TableCode : uint8_t { TABLE_MARK = 0, TABLE_FORMAT = 1, TABLE_VALUE = 2, TABLE_CELL = 3 };

constexpr uint8_t FIRST_TAG_BYTE = 16;
constexpr uint8_t FIRST_TEXT_BYTE = 32;
constexpr uint8_t LONG_LENGTH_FLAG = 0x80;
constexpr size_t MAX_SHORT_PAYLOAD = 0x7F;
constexpr size_t MAX_PAYLOAD = 0x7FFF;
constexpr size_t MAX_ITEM_HEADER = 4;

constexpr bool IsTextByte(uint8_t byte) { return byte >= FIRST_TEXT_BYTE; }
constexpr bool IsTokenByte(uint8_t byte) { return byte < FIRST_TAG_BYTE; }
constexpr bool IsTagByte(uint8_t byte) { return !IsTextByte(byte) && !IsTokenByte(byte); }

// What stands before a tagged item's payload.
struct ItemHeader {
  uint8_t tag;
  uint8_t sub;
  uint8_t size;  // Of the header itself: 3 or 4.
  uint16_t payload_length;
};

// The header at the front of `bytes`, or nothing if they end inside it. For readers that get the
// stream in pieces: the payload need not be there yet.
inline std::optional<ItemHeader> ReadItemHeader(ByteView bytes) {
  if (bytes.size() < 3) return std::nullopt;
  if (bytes[2] < LONG_LENGTH_FLAG) return ItemHeader{bytes[0], bytes[1], 3, bytes[2]};
  if (bytes.size() < MAX_ITEM_HEADER) return std::nullopt;
  const auto length = static_cast<uint16_t>((bytes[2] & MAX_SHORT_PAYLOAD) << 8 | bytes[3]);
  return ItemHeader{bytes[0], bytes[1], MAX_ITEM_HEADER, length};
}

// A short ID takes as few bytes as hold it, at least one, low byte first. Bytes past the fourth
// are ignored, and no bytes give 0.
uint32_t ReadShortId(ByteView payload);
void AppendShortId(Bytes& bytes, uint32_t id);

// Throws OutOfBounds, and appends nothing, for a payload longer than MAX_PAYLOAD. With
// `long_length`, even a short length takes two bytes.
void AppendItem(Bytes& stream, uint8_t tag, uint8_t sub, ByteView payload = {},
                bool long_length = false);

// An item whose payload is a short ID alone: the begin or end of a range, or a style.
void AppendIdItem(Bytes& stream, uint8_t tag, uint8_t sub, uint32_t id);

struct ContentUnit {
  uint8_t lead;  // The text byte, the token or the tag.
  uint8_t sub = 0;
  ByteView payload = {};

  bool Is(uint8_t tag, uint8_t sub_code) const { return lead == tag && sub == sub_code; }
  bool OpensGroup() const {
    return Is(TAG_PARAGRAPH, PARAGRAPH_GROUP_OPEN) || Is(TAG_LINK, LINK_POPUP);
  }
};

// Walks a whole stream held in memory. A copy remembers a place.
class ContentCursor {
 public:
  explicit ContentCursor(ByteView stream) : stream_(stream) {}

  bool AtEnd() const { return offset_ == stream_.size(); }
  ByteView Rest() const { return stream_.subspan(offset_); }

  // The first byte of the next unit; at the end, TOKEN_END_OF_CONTENT.
  uint8_t Peek() const { return AtEnd() ? uint8_t{TOKEN_END_OF_CONTENT} : stream_[offset_]; }

  // Takes the next unit; at the end, TOKEN_END_OF_CONTENT again and again. Throws OutOfBounds if
  // the stream ends inside an item.
  ContentUnit Next() {
    const uint8_t lead = Peek();
    if (IsTagByte(lead)) return NextItem();
    if (!AtEnd()) ++offset_;
    return {lead};
  }

  // Takes the text bytes that come next, at most `limit` of them.
  ByteView NextText(size_t limit = SIZE_MAX);

 private:
  ContentUnit NextItem();

  ByteView stream_;
  size_t offset_ = 0;
};

}  // namespace kestrune::protocol
