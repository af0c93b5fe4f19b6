#include "engine/manager/model/item_entries.h"

#include "engine/manager/language/pictures.h"
#include "engine/manager/model/entry_hit_lists.h"
#include "engine/protocol/field_requests.h"

namespace kestrune::engine {

using protocol::VALUE_DATE;
using protocol::VALUE_INTEGER;
using protocol::VALUE_NUMBER;
using protocol::VALUE_TIME;

namespace {

struct PictureCodec {
  uint16_t value_type;
  Bytes (*compile)(const Language&, std::string_view);
  std::string (*text)(const Language&, ByteView);
};

constexpr PictureCodec PICTURE_CODECS[] = {
    {VALUE_INTEGER, CompileIntegerPicture, IntegerPictureText},
    {VALUE_NUMBER, CompileNumberPicture, NumberPictureText},
    {VALUE_DATE, CompileDatePicture, DatePictureText},
    {VALUE_TIME, CompileTimePicture, TimePictureText},
};

const PictureCodec* CodecOf(uint16_t value_type) {
  const auto found = std::ranges::find(PICTURE_CODECS, value_type, &PictureCodec::value_type);
  return found == std::end(PICTURE_CODECS) ? nullptr : found;
}

}  // namespace

const RecordLayout& ItemDefinition::Layout() {
  return LAYOUT<Field<'L', &ItemDefinition::item_id>, Field<'i', &ItemDefinition::hits>,
                Field<'p', &ItemDefinition::name>, Field<'s', &ItemDefinition::kind>,
                Field<'s', &ItemDefinition::value_type>, Field<'s', &ItemDefinition::index_options>,
                Field<'f', &ItemDefinition::picture>>;
}

bool ItemDefinition::Merge(PageStore& store, PageStore& other_store, const IndexRecord& other) {
  const auto& item = static_cast<const ItemDefinition&>(other);
  if (Carries(item, CHANGED_HITS)) MergeEntryHitLists(*this, store, other_store, item.hits);
  if (Carries(item, CHANGED_NAME)) {
    name = item.name;
    kind = item.kind;
  }
  if (Carries(item, CHANGED_PICTURE)) picture = item.picture;
  return true;
}

bool ItemDefinition::HasInt32Values() const {
  return value_type == VALUE_INTEGER || value_type == VALUE_DATE || value_type == VALUE_TIME;
}

int32_t ItemDefinition::ParseInt32Value(std::string_view text) const {
  if (value_type == VALUE_DATE) return ParseDateText(*language_, picture, text);
  if (value_type == VALUE_TIME) return ParseTimeText(*language_, text);
  return ParseIntegerText(*language_, text);
}

double ItemDefinition::ParseNumberValue(std::string_view text) const {
  return value_type == VALUE_NUMBER ? ParseNumberText(*language_, text) : 0;
}

void ItemDefinition::CompilePicture(std::string_view text) {
  const PictureCodec* codec = CodecOf(value_type);
  picture = codec ? codec->compile(*language_, text) : Bytes();
}

std::string ItemDefinition::PictureText() const {
  const PictureCodec* codec = CodecOf(value_type);
  return codec ? codec->text(*language_, picture) : std::string();
}

std::string ItemDefinition::FormatValue(int32_t value) const {
  if (value_type == VALUE_DATE) return DateFormat(*language_, picture).Format(value);
  if (value_type == VALUE_TIME) return TimeFormat(*language_, picture).Format(value);
  return IntegerFormat(*language_, picture).Format(value);
}

std::string ItemDefinition::FormatValue(double value) const {
  return NumberFormat(*language_, picture).Format(value);
}

const RecordLayout& ItemNameEntry::Layout() {
  return LAYOUT<Field<'S', &ItemNameEntry::kind>, Field<'N', &ItemNameEntry::name, &NameKey::key>,
                Field<'b', &ItemNameEntry::name, &NameKey::case_mask>,
                Field<'l', &ItemNameEntry::item_id>, Field<'l', &ItemNameEntry::hidden_id>,
                Field<'s', &ItemNameEntry::value_type>>;
}

void ItemNameEntry::SetFromDefinition(const ItemDefinition& definition) {
  kind = definition.kind;
  name.Set(definition.name);
  item_id = definition.item_id;
  value_type = definition.value_type;
}

}  // namespace kestrune::engine
