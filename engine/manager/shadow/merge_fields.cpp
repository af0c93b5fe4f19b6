/*
 * Looks up the four merge fields by name and creates those that are missing. FindOrAdd makes the
 * item first, because its ID becomes the name of the resource that AddDisplayFormat stores.
 * PackFormat lays that resource's bytes out to suit the infobase's file format. A field that
 * exists already is taken as it is, with no look at its display format.
 */
#include "engine/manager/shadow/merge_fields.h"

#include <algorithm>

#include "engine/manager/core/imanager.h"
#include "engine/manager/model/item_entries.h"
#include "engine/manager/model/resource_entries.h"
#include "engine/manager/objects/fields.h"
#include "engine/manager/objects/resources.h"
#include "engine/storage/streams/resource.h"

namespace kestrune::engine {
namespace {

constexpr uint16_t FIELD_FORMAT_CLASS = 20;

constexpr uint16_t HAS_COLOUR = 0x0400;
constexpr uint8_t STRUCK_OUT_AND_HIDDEN = 0x18;  // The same bits in the mask and in the flags.
constexpr uint32_t LOCAL_COLOUR = 0xFFFF0000;
constexpr uint32_t MASTER_COLOUR = 0xFF0000FF;

struct Description {
  std::string_view name;
  uint8_t flags;
  uint32_t colour;
};

// In the order of MergeField, since FindOrAddMergeFields uses one index for this table and for the
// IDs.
constexpr Description MERGE_FIELDS[] = {
    {"Local Additions", 0, LOCAL_COLOUR},
    {"Local Deletions", STRUCK_OUT_AND_HIDDEN, LOCAL_COLOUR},
    {"Master Additions", 0, MASTER_COLOUR},
    {"Master Deletions", STRUCK_OUT_AND_HIDDEN, MASTER_COLOUR},
};

// A stored character format, in the form that clients expect of the infobase's format.
//
//            0      4       5                 41       45    51
//   current  | mask | flags | typeface, size  | colour | ... |
//            0      2       3                 11       15    21
//   older    | mask | flags | typeface, size  | colour | ... |
struct FormatLayout {
  size_t flags_offset;
  size_t colour_offset;
  size_t size;
};
constexpr FormatLayout CURRENT_FORM = {4, 41, 51};
constexpr FormatLayout OLDER_FORM = {2, 11, 21};

Bytes PackFormat(const Description& field, uint16_t format_number) {
  // Each format number below the newest gets the 21-byte form, the newest the 51-byte one.
  const FormatLayout& form = format_number < NEWEST_FILE_FORMAT ? OLDER_FORM : CURRENT_FORM;
  Bytes packed(form.size);
  // A deletion's mask is 0x0400 | 0x18 = 0x0418, an addition's is 0x0400 alone. The two bytes fill
  // the older mask, but only the first half of the current one.
  StoreU16(packed, 0, HAS_COLOUR | field.flags);
  StoreU8(packed, form.flags_offset, field.flags);
  StoreU32(packed, form.colour_offset, field.colour);
  return packed;
}

void AddDisplayFormat(VirezuduManager& manager, uint32_t item_id, ByteView packed) {
  ResourceEntry format;
  format.name = std::to_string(item_id);
  format.resource_class = FIELD_FORMAT_CLASS;
  // A format already stored under this ID is kept, and nothing is written.
  if (ResourceEntry old; FindResourceByName(manager, format.name, FIELD_FORMAT_CLASS, old)) return;

  ResourceStream stream(false);
  stream.OpenWrite(manager.TopStore(), BlockCategory::RESOURCE_DATA);
  stream.Write(packed);
  stream.Close();
  // The entry can be added only now: it carries the address and size of the data just written.
  format.data = stream.StartAddress();
  format.size = stream.Size();
  AddResource(manager, format);
}

uint32_t FindOrAdd(VirezuduManager& manager, const Description& field) {
  ItemDefinition found;
  if (FindItemByName(manager, field.name, protocol::ITEM_FIELD, found)) return found.item_id;

  ItemDefinition item(manager.GetLanguage());
  item.name = field.name;
  item.kind = protocol::ITEM_FIELD;
  item.value_type = protocol::VALUE_TEXT;
  AddItem(manager, item);
  // Needs the ID that AddItem has put into the item.
  AddDisplayFormat(manager, item.item_id, PackFormat(field, manager.FormatNumber()));
  return item.item_id;
}

}  // namespace

MergeFieldIds FindOrAddMergeFields(VirezuduManager& manager) {
  MergeFieldIds ids;
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = FindOrAdd(manager, MERGE_FIELDS[i]);
  return ids;
}

bool IsMergeField(std::string_view name, uint16_t kind) {
  // Names are compared exactly, case included, and an item of another kind with such a name does
  // not count.
  return kind == protocol::ITEM_FIELD && std::ranges::count(MERGE_FIELDS, name, &Description::name);
}

}  // namespace kestrune::engine
