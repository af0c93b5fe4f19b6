#include "client/items/stored_formats.h"

#include <string>

#include "client/content/packed_formats.h"

namespace kestrune::client {
namespace {

// A stored paragraph record. What is not drawn is written as zeros and never read.
//
//                  0           51          245    246     250    262
//   current form   | character | paragraph | kind | value |      |
//
//                  0           19          181     185           262
//   older forms    | character | paragraph | value |             |
//
// The older forms keep the header of a level only, and only when its kind is 1.
constexpr size_t PARAGRAPH_OFFSET = sizeof(PackedCharFormat);
constexpr size_t KIND_OFFSET = PARAGRAPH_OFFSET + sizeof(PackedParaFormat);
constexpr size_t VALUE_OFFSET = KIND_OFFSET + 1;
constexpr size_t OLDER_PARAGRAPH_OFFSET = sizeof(PackedCharFormat19);
constexpr size_t OLDER_VALUE_OFFSET = OLDER_PARAGRAPH_OFFSET + sizeof(PackedParaFormat162);
constexpr uint32_t OLDER_KIND = 1;

void RequireSize(ByteView stored, size_t size) {
  if (stored.size() < size) Fail(CLIENT_ERR_BAD_ELEMENT_SIZE);
}

ParaStyleHeader MakeHeader(uint32_t kind, uint32_t value) {
  return {sizeof(ParaStyleHeader), kind, value, {}};
}

Bytes PackCharacterRecord(VirezuduHandle& infobase, const CharFormat& format) {
  Bytes stored(sizeof(PackedCharFormat));  // In every form, though the older one fills less.
  if (infobase.HasCurrentForm()) {
    StoreBytes(stored, 0, PackCharFormat(format));
  } else {
    StoreBytes(stored, 0, PackCharFormat21(*infobase.catalog, format));
  }
  return stored;
}

}  // namespace

ParagraphOutputs::ParagraphOutputs(ParaStyleHeader* header, ParaFormat* paragraph,
                                   CharFormat* character)
    : header_(CheckedRecord(header)),
      paragraph_(CheckedRecord(paragraph)),
      character_(CheckedRecord(character)) {}

void ParagraphOutputs::Fill(const ParagraphRecord& record) const {
  header_ = record.header;
  paragraph_ = record.paragraph;
  character_ = record.character;
}

Bytes PackParagraphRecord(VirezuduHandle& infobase, ResourceClass format_class,
                          const ParagraphRecord& record) {
  Bytes bytes(PARAGRAPH_RECORD_SIZE);
  const ByteSpan stored = bytes;
  if (infobase.HasCurrentForm()) {
    StoreBytes(stored, 0, PackCharFormat(record.character));
    StoreBytes(stored, PARAGRAPH_OFFSET, PackParaFormat(record.paragraph));
    StoreU8(stored, KIND_OFFSET, static_cast<uint8_t>(record.header.kind));
    StoreU32(stored, VALUE_OFFSET, record.header.value);
  } else {
    StoreBytes(stored, OLDER_PARAGRAPH_OFFSET, PackParaFormat162(record.paragraph));
    StoreBytes(stored, 0, PackCharFormat19(*infobase.catalog, record.character));
    if (format_class == CLASS_LEVEL_FORMAT && record.header.kind == OLDER_KIND) {
      StoreU32(stored, OLDER_VALUE_OFFSET, record.header.value);
    }
  }
  return bytes;
}

ParagraphRecord UnpackParagraphRecord(VirezuduHandle& infobase, ResourceClass format_class,
                                      ByteView stored) {
  if (infobase.HasCurrentForm()) {
    RequireSize(stored, PARAGRAPH_RECORD_SIZE);
    return {MakeHeader(LoadU8(stored, KIND_OFFSET), LoadU32(stored, VALUE_OFFSET)),
            UnpackParaFormat(Slice(stored, PARAGRAPH_OFFSET)), UnpackCharFormat(stored)};
  }
  const bool has_header = format_class == CLASS_LEVEL_FORMAT;
  RequireSize(stored, OLDER_VALUE_OFFSET + (has_header ? sizeof(uint32_t) : 0));
  return {
      has_header ? MakeHeader(OLDER_KIND, LoadU32(stored, OLDER_VALUE_OFFSET)) : MakeHeader(0, 0),
      UnpackParaFormat162(Slice(stored, OLDER_PARAGRAPH_OFFSET)),
      UnpackCharFormat19(*infobase.catalog, stored)};
}

CharFormat UnpackCharacterRecord(VirezuduHandle& infobase, ByteView stored) {
  const bool current = infobase.HasCurrentForm();
  RequireSize(stored, current ? sizeof(PackedCharFormat) : sizeof(PackedCharFormat21));
  return current ? UnpackCharFormat(stored) : UnpackCharFormat21(*infobase.catalog, stored);
}

Bytes PackIfAllowed(VirezuduHandle& infobase, Right right, const CharFormat* format) {
  CheckedRecord(format);
  infobase.Require(right);
  return PackCharacterRecord(infobase, *format);
}

Bytes PackIfAllowed(VirezuduHandle& infobase, Right right, ResourceClass format_class,
                    const ParaStyleHeader* header, const ParaFormat* paragraph,
                    const CharFormat* character) {
  const ParagraphRecord record = {CheckedRecord(header), CheckedRecord(paragraph),
                                  CheckedRecord(character)};
  CheckArgument(paragraph->mask == KBX_ALL_ATTRIBUTES && character->mask == KBX_ALL_ATTRIBUTES);
  infobase.Require(right);
  return PackParagraphRecord(infobase, format_class, record);
}

}  // namespace kestrune::client
