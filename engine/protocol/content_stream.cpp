/*
 * Encodes and decodes the variable-length parts of a content stream: short IDs, tagged items with
 * their one- or two-byte lengths, and runs of text.
 */
#include "engine/protocol/content_stream.h"

#include <algorithm>

namespace kestrune::protocol {

uint32_t ReadShortId(ByteView payload) {
  uint32_t id = 0;
  // Goes from the last byte back to the first, so 34 12 (hex) gives 0x1234.
  for (size_t i = std::min(payload.size(), sizeof id); i > 0; --i) id = id << 8 | payload[i - 1];
  return id;
}

void AppendShortId(Bytes& bytes, uint32_t id) {
  // The body runs before the test, so that ID 0 still takes one byte.
  do {
    bytes.push_back(static_cast<uint8_t>(id));
    id >>= 8;
  } while (id != 0);
}

void AppendItem(Bytes& stream, uint8_t tag, uint8_t sub, ByteView payload, bool long_length) {
  if (payload.size() > MAX_PAYLOAD) ThrowOutOfBounds();
  stream.push_back(tag);
  stream.push_back(sub);
  if (long_length || payload.size() > MAX_SHORT_PAYLOAD) {
    // A length of 300 is 0x12C and becomes 81 2C (hex).
    stream.push_back(static_cast<uint8_t>(LONG_LENGTH_FLAG | payload.size() >> 8));
  }
  stream.push_back(static_cast<uint8_t>(payload.size()));
  AppendBytes(stream, payload);
}

void AppendIdItem(Bytes& stream, uint8_t tag, uint8_t sub, uint32_t id) {
  Bytes payload;
  AppendShortId(payload, id);
  AppendItem(stream, tag, sub, payload);
}

ByteView ContentCursor::NextText(size_t limit) {
  const ByteView rest = Rest().first(std::min(limit, stream_.size() - offset_));
  const ByteView text(rest.begin(), std::ranges::find_if_not(rest, IsTextByte));
  offset_ += text.size();
  return text;
}

ContentUnit ContentCursor::NextItem() {
  const std::optional<ItemHeader> header = ReadItemHeader(Rest());
  if (!header) ThrowOutOfBounds();
  // offset_ moves only after this, so a failure leaves the cursor in front of the item.
  const ByteView payload = Slice(Rest(), header->size, header->payload_length);
  offset_ += header->size + payload.size();
  return {header->tag, header->sub, payload};
}

}  // namespace kestrune::protocol
