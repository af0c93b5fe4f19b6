/*
 * Encodes content messages into stream_ and hands the bytes to the sink in pieces of BUFFER_SIZE.
 * Text and tabs are sent out while they are being written; other codes go through Encode, which
 * only appends, so that a refused message can be cut off again. Two things carry over between
 * messages: format_, against which the next character format is compared, and groups_, which keeps
 * the outer format and built-in item of each open note or popup.
 */
#include "client/content/content_encoder.h"

#include <algorithm>
#include <string>

#include "client/content/content_units.h"
#include "client/content/format_items.h"
#include "client/content/layouts.h"
#include "client/content/link_items.h"
#include "client/content/table_items.h"

namespace kestrune::client {

using namespace protocol;
namespace {

// From this payload length on, an external query link stores its length in the two-byte form.
constexpr size_t LONG_EXTERNAL_QUERY_LINK = 116;

// Message values carry pointers as integers. Only null is caught here, so the caller must pass the
// record type that the message code implies.
template <typename Record>
const Record& RecordAt(uintptr_t value) {
  CheckArgument(value != 0);
  return *reinterpret_cast<const Record*>(value);
}

template <typename Record>
const Record& SizedRecordAt(uintptr_t value) {
  return CheckedRecord(&RecordAt<Record>(value));
}

uint32_t IdAt(uintptr_t value) { return RecordAt<ItemId>(value).parts[0]; }
// The view ends at the first zero byte, so the text must be zero-terminated.
std::string_view TextAt(uintptr_t value) { return &RecordAt<char>(value); }

// An empty range never reaches RecordAt, so a null pointer is accepted when the length is 0.
ByteView BytesAt(uintptr_t value, uintptr_t length) {
  CheckArgument(length <= UINT32_MAX);
  return length == 0 ? ByteView() : ByteView(&RecordAt<uint8_t>(value), length);
}

// A byte below 32 would be read back as a token or a tag, so it becomes a blank.
void AppendText(Bytes& stream, ByteView text) {
  // Only the bytes just added are changed, since tokens and tags already in the stream are below
  // 32 too. A byte of 10 becomes 32, and 65 stays 65.
  const auto added = stream.insert(stream.end(), text.begin(), text.end());
  std::transform(added, stream.end(), added,
                 [](uint8_t byte) { return std::max(byte, FIRST_TEXT_BYTE); });
}

}  // namespace

void ContentWriterState::WriteContentMessage(int code, uintptr_t value1, uintptr_t value2) {
  switch (code) {
    case CONTENT_TEXT: WriteText(BytesAt(value1, value2)); break;
    case CONTENT_TAB: WriteTabs(value1); break;
    default: {
      // Encode never sends a buffer, so the old size still marks where this message began. Only
      // the stream is restored: a handler has to refuse before it changes format_ or groups_.
      const CallOnUnwind take_back([this, size = stream_.size()] { stream_.resize(size); });
      Encode(code, value1, value2);
    }
  }
  SendFullBuffers();
}

// With 1300 bytes waiting, two pieces of 512 go out first and then one of 276.
void ContentWriterState::Flush() {
  SendFullBuffers();
  if (!stream_.empty()) sink_(stream_);
  stream_.clear();
}

void ContentWriterState::SendFullBuffers() {
  while (stream_.size() >= BUFFER_SIZE) {
    // The piece is erased only after the sink returns, so it stays in the stream if the sink
    // throws.
    sink_(ByteView(stream_).first(BUFFER_SIZE));
    stream_.erase(stream_.begin(), stream_.begin() + BUFFER_SIZE);
  }
}

void ContentWriterState::Encode(int code, uintptr_t value1, uintptr_t value2) {
  const BuiltInItems& built_in = catalog_.BuiltIn();
  switch (code) {
    case CONTENT_LINE_BREAK: return stream_.push_back(TOKEN_LINE_BREAK);
    case CONTENT_PARAGRAPH_BREAK: return stream_.push_back(TOKEN_PARAGRAPH_BREAK);
    case CONTENT_HEADING_TOGGLE: return stream_.push_back(TOKEN_HEADING_TOGGLE);
    // This is the same token that closes a group. Inside a note or popup it would end the group in
    // the stream while groups_ still held it, so it is left out there.
    case CONTENT_END_MARK:
      if (groups_.empty()) stream_.push_back(TOKEN_GROUP_END);
      return;

    case CONTENT_FIELD:
    case CONTENT_HIGHLIGHTER:
      return AppendIdItem(stream_, TAG_ITEM_RANGE, value1 ? RANGE_BEGIN : RANGE_END, IdAt(value2));
    case CONTENT_JUMP_DESTINATION:
      return WriteName(built_in.jump, CLASS_JUMP_DESTINATION, TextAt(value1));
    case CONTENT_BOOKMARK: return WriteName(built_in.bookmark, CLASS_BOOKMARK, TextAt(value1));

    case CONTENT_CHAR_DATA:
      return WriteItem(TAG_CHARACTER, CHARACTER_DATA, BytesAt(value1, value2));
    case CONTENT_CHAR_STYLE:
      // Null ends the style with an item that has no payload. For a paragraph style, null writes
      // nothing.
      if (!value1) return WriteItem(TAG_CHARACTER, CHARACTER_STYLE);
      return AppendIdItem(stream_, TAG_CHARACTER, CHARACTER_STYLE, IdAt(value1));
    case CONTENT_CHAR_FORMAT:
      AppendCharFormat(catalog_, format_, RecordAt<CharFormat>(value1), stream_);
      // Set only after the items are written: if that throws, format_ still matches the stream
      // that is left.
      format_ = RecordAt<CharFormat>(value1);
      return;
    case CONTENT_PARA_STYLE:
      if (value1) AppendIdItem(stream_, TAG_PARAGRAPH, PARAGRAPH_STYLE, IdAt(value1));
      return;
    case CONTENT_PARA_FORMAT:
      return AppendParaFormat(RecordAt<ParaFormat>(value1), catalog_.IsOlderForm(), stream_);

    case CONTENT_TABLE_BREAK_1:
    case CONTENT_TABLE_BREAK_2:
    case CONTENT_TABLE_BREAK_3:
    case CONTENT_TABLE_MARK:
    case CONTENT_TABLE_FORMAT:
    case CONTENT_TABLE_VALUE:
    case CONTENT_CELL_FORMAT: return WriteTableMessage(code, value1);

    case CONTENT_LINK_END: return WriteItem(TAG_LINK, LINK_END);
    case CONTENT_JUMP_LINK:
    case CONTENT_QUERY_LINK:
    case CONTENT_OBJECT_LINK:
    case CONTENT_POPUP_LINK:
    case CONTENT_PROGRAM_LINK: return WriteLink(code, IdAt(value1), value2);

    case CONTENT_OBJECT: return WriteObject(RecordAt<EmbeddedObjectData>(value1));
    case CONTENT_OBJECT_VALUE:
      // Only the low byte is kept, so 0x141 is written as 0x41.
      return WriteItem(TAG_OBJECT, OBJECT_VALUE, Bytes{static_cast<uint8_t>(value1)});

    case CONTENT_GROUP_BEGIN: return WriteNote(SizedRecordAt<GroupOpenData>(value1));
    case CONTENT_GROUP_END: return EndGroup();
  }
}

void ContentWriterState::WriteItem(uint8_t tag, uint8_t sub, ByteView payload, bool long_length) {
  CheckArgument(payload.size() <= MAX_PAYLOAD);
  AppendItem(stream_, tag, sub, payload, long_length);
}

// Sending after each chunk keeps the stream short however long the text is. With 100 bytes waiting
// and 1000 of text, the first chunk makes 612 and leaves 100, and the second adds 488 and leaves
// 76.
void ContentWriterState::WriteText(ByteView text) {
  for (size_t done = 0; done < text.size(); done += BUFFER_SIZE) {
    AppendText(stream_, text.subspan(done, std::min(BUFFER_SIZE, text.size() - done)));
    SendFullBuffers();
  }
}

void ContentWriterState::WriteTabs(uintptr_t count) {
  CheckArgument(count <= INT32_MAX);
  for (; count > 0; --count) {
    stream_.push_back(TOKEN_TAB);
    SendFullBuffers();
  }
}

void ContentWriterState::WriteName(uint32_t item, ResourceClass older_class,
                                   std::string_view name) {
  // UnitReader takes a name to end at the next TAG_ITEM_RANGE byte, so no such byte may remain in
  // it.
  Bytes blanked;
  AppendText(blanked, AsBytes(name));
  std::string text(AsText(blanked));
  // The older form holds the resource's ID in decimal digits: for ID 42, the characters 4 and 2.
  if (catalog_.IsOlderForm()) text = std::to_string(catalog_.FindOrCreateName(older_class, text));
  AppendIdItem(stream_, TAG_ITEM_RANGE, RANGE_BEGIN, item);
  AppendBytes(stream_, AsBytes(text));
  AppendIdItem(stream_, TAG_ITEM_RANGE, RANGE_END, item);
}

void ContentWriterState::WriteTableMessage(int code, uintptr_t value) {
  if (catalog_.IsOlderForm()) Fail(CLIENT_ERR_NO_TABLES);
  switch (code) {
    case CONTENT_TABLE_BREAK_1: return stream_.push_back(TOKEN_TABLE_BREAK_1);
    case CONTENT_TABLE_BREAK_2: return stream_.push_back(TOKEN_TABLE_BREAK_2);
    case CONTENT_TABLE_BREAK_3: return stream_.push_back(TOKEN_TABLE_BREAK_3);
    case CONTENT_TABLE_MARK: return WriteItem(TAG_TABLE, TABLE_MARK);
    case CONTENT_TABLE_FORMAT:
      return WriteItem(TAG_TABLE, TABLE_FORMAT, EncodeTableFormat(RecordAt<TableFormat>(value)));
    case CONTENT_TABLE_VALUE: return WriteItem(TAG_TABLE, TABLE_VALUE, EncodeTableValue(value));
    case CONTENT_CELL_FORMAT:
      return WriteItem(TAG_TABLE, TABLE_CELL, EncodeCellFormat(RecordAt<CellFormat>(value)));
  }
}

void ContentWriterState::WriteLink(int code, uint32_t style, uintptr_t data) {
  PayloadWriter out;
  // Refers to the writer's own bytes, so it grows with each field written below.
  const Bytes& payload = out.Written();
  out.U32(style);
  switch (code) {
    case CONTENT_JUMP_LINK:
      WriteJumpLink(catalog_, SizedRecordAt<JumpLinkData>(data), out);
      return WriteItem(TAG_LINK, LINK_JUMP, payload);
    case CONTENT_QUERY_LINK: {
      const auto& link = SizedRecordAt<QueryLinkData>(data);
      WriteQueryLink(catalog_, link, out);
      // The four bytes of the style count too, so 112 bytes of link data behind it reach the
      // limit.
      const bool long_length =
          link.external && !catalog_.IsOlderForm() && payload.size() >= LONG_EXTERNAL_QUERY_LINK;
      return WriteItem(TAG_LINK, LINK_QUERY, payload, long_length);
    }
    case CONTENT_OBJECT_LINK:
      // On false the whole message is dropped without an error. The style is still only in the
      // local payload, so nothing reaches the stream.
      if (!WriteObjectLink(catalog_, SizedRecordAt<ObjectLinkData>(data), out)) return;
      return WriteItem(TAG_LINK, LINK_OBJECT, payload);
    case CONTENT_POPUP_LINK:
      GroupLayout(out, RecordAt<GroupOpenData>(data), catalog_.IsOlderForm());
      WriteItem(TAG_LINK, LINK_POPUP, payload);
      // Comes after the link item, so the popup's range begins behind it. If the groups are too
      // deep, this throws and the link item is taken back as well.
      return BeginGroup(catalog_.BuiltIn().popup);
    case CONTENT_PROGRAM_LINK:
      WriteProgramLink(catalog_, TextAt(data), out);
      return WriteItem(TAG_LINK, LINK_PROGRAM, payload);
  }
}

void ContentWriterState::WriteObject(const EmbeddedObjectData& object) {
  PayloadWriter out;
  if (!WriteEmbeddedObject(catalog_, object, out)) return;
  WriteItem(TAG_OBJECT, OBJECT_EMBEDDED, out.Written());
}

void ContentWriterState::WriteNote(const GroupOpenData& note) {
  PayloadWriter out;
  GroupLayout(out, note, catalog_.IsOlderForm());
  WriteItem(TAG_PARAGRAPH, PARAGRAPH_GROUP_OPEN, out.Written());
  BeginGroup(catalog_.BuiltIn().note);
}

// One range of the built-in item spans the outermost note, and one the outermost popup.
void ContentWriterState::BeginGroup(uint32_t item) {
  CheckArgument(groups_.size() < MAX_GROUP_DEPTH);
  // Asked before the push, or the new group would find itself. For a note inside a popup inside a
  // note, only the first two groups to open write a begin.
  if (!IsOpen(item)) AppendIdItem(stream_, TAG_ITEM_RANGE, RANGE_BEGIN, item);
  groups_.push_back({format_, item});
  // Nothing counts as set inside a new group, so its first character format is written in full.
  format_.mask = 0;
}

// A surplus end is ignored. The entry is popped before IsOpen is asked, so the range ends only
// with the outermost group of its item.
void ContentWriterState::EndGroup() {
  if (groups_.empty()) return;
  const OpenGroup group = groups_.back();
  groups_.pop_back();
  stream_.push_back(TOKEN_GROUP_END);
  if (!IsOpen(group.item)) AppendIdItem(stream_, TAG_ITEM_RANGE, RANGE_END, group.item);
  // The next character format is again compared with what was set before the group opened.
  format_ = group.outer_format;
}

bool ContentWriterState::IsOpen(uint32_t group_item) const {
  return std::ranges::find(groups_, group_item, &OpenGroup::item) != groups_.end();
}

}  // namespace kestrune::client
