// Fields and highlighters: items of the engine's field table, each with a display format.
#include "client/core/virezudu_handle.h"
#include "client/items/field_table.h"
#include "client/items/stored_formats.h"

using namespace kestrune;
using namespace kestrune::client;
using namespace kestrune::protocol;

namespace {

// Holds what sets fields and highlighters apart, so that one body each of Add, Remove, Rename,
// Read, Write and GetId serves both. The events are plain ints filled in by position, so the
// constants below must list them in this order.
struct ItemFamily {
  ItemKind kind;
  ResourceClass format_class;
  Right right;
  int added, removed, renamed, written;  // Its events.
};

constexpr ItemFamily FIELDS = {ItemKind::FIELD,    CLASS_FIELD_FORMAT,  RIGHT_FIELDS,
                               EVENT_FIELD_ADDED,  EVENT_FIELD_REMOVED, EVENT_FIELD_RENAMED,
                               EVENT_FIELD_WRITTEN};
constexpr ItemFamily HIGHLIGHTERS = {ItemKind::HIGHLIGHTER,     CLASS_HIGHLIGHTER_FORMAT,
                                     RIGHT_HIGHLIGHTERS,        EVENT_HIGHLIGHTER_ADDED,
                                     EVENT_HIGHLIGHTER_REMOVED, EVENT_HIGHLIGHTER_RENAMED,
                                     EVENT_HIGHLIGHTER_WRITTEN};

// FIELD_INDEX_VALUES is inverted on the way: the option asks for words, the engine's flag refuses
// them. Options of 0 give INDEX_NO_WORDS (0x4), FIELD_INDEX_VALUES alone gives 0, and
// FIELD_INDEX_OPTION_2 alone gives 0x4 | 0x8 = 0xC. Other option bits are dropped.
uint16_t ToEngineFlags(uint32_t options) {
  return (options & FIELD_INDEX_VALUES ? 0 : INDEX_NO_WORDS) |
         (options & FIELD_INDEX_OPTION_2 ? INDEX_WHOLE_VALUE : 0);
}

// Undoes ToEngineFlags with the same inversion: 0xC gives back FIELD_INDEX_OPTION_2 alone.
// INDEX_SEPARATE has no matching option and is left out of the answer.
uint32_t FromEngineFlags(uint16_t flags) {
  return (flags & INDEX_NO_WORDS ? 0 : FIELD_INDEX_VALUES) |
         (flags & INDEX_WHOLE_VALUE ? FIELD_INDEX_OPTION_2 : 0);
}

// A caller may leave the definition out. The engine then gets an empty picture instead of a null
// pointer.
const char* DefinitionOrEmpty(const char* definition) {
  return definition != nullptr ? CheckedName(definition) : "";
}

// An item lives in two places: the engine's field table and a format resource filed under its ID.
// The engine hands out the ID, so the table entry has to come first. Only the low 16 bits of
// `type` reach the engine.
KbxStatus Add(const ItemFamily& family, VirezuduHandle* infobase, const char* name, uint32_t type,
              uint32_t index_options, const CharFormat* format, const char* definition,
              ItemId* id) {
  return Guarded([&] {
    // The right and the format are dealt with before the engine is asked for anything, so a
    // failure here leaves no item behind.
    const Bytes stored = PackIfAllowed(*infobase, family.right, format);
    const AddFieldBlock item{.name = CheckedName(name),
                             .kind = EngineKind(family.kind),
                             .value_type = static_cast<uint16_t>(type),
                             .index_options = ToEngineFlags(index_options),
                             .picture = DefinitionOrEmpty(definition)};
    const uint32_t item_id = Request(FE_ADD_FIELD, infobase->Engine(), item).item_id;
    {
      // If the format cannot be created, the new item is taken out again. Send reports a failure
      // by its result, which is ignored here, while Request could throw a second exception during
      // the unwinding. The inner block ends this guard once the format exists, so a failure
      // further down does not undo the item.
      const CallOnUnwind remove(
          [&] { Send(FE_REMOVE_FIELD, infobase->Engine(), ItemIdBlock{.item_id = item_id}); });
      CreateItemFormat(*infobase, family.format_class, item_id, stored);
    }
    StoreIfWanted(id, MakeItemId(item_id));
    infobase->Announce(family.added, name);
  });
}

KbxStatus Remove(const ItemFamily& family, VirezuduHandle* infobase, const char* name) {
  return Guarded([&] {
    infobase->Require(family.right);
    // The ID has to be fetched while the name still leads to it, since the format is deleted by ID
    // after the item is gone.
    const uint32_t item_id = GetItemId(*infobase, name, family.kind);
    Request(FE_REMOVE_FIELD, infobase->Engine(), ItemIdBlock{.item_id = item_id});
    // Stands before the deletion of the format, so that the change is noted even if that deletion
    // throws.
    infobase->NoteChange();
    DeleteItemFormatIfAny(*infobase, family.format_class, item_id);
    infobase->Announce(family.removed, name);
  });
}

// Only the engine's table is touched, because the format is found by item ID and not by name. Both
// kinds come from the family, so a rename cannot turn a field into a highlighter.
KbxStatus Rename(const ItemFamily& family, VirezuduHandle* infobase, const char* old_name,
                 const char* new_name) {
  return Guarded([&] {
    infobase->Require(family.right);
    Request(FE_RENAME_FIELD, infobase->Engine(),
            RenameFieldBlock{.old_name = CheckedName(old_name),
                             .old_kind = EngineKind(family.kind),
                             .new_name = CheckedName(new_name),
                             .new_kind = EngineKind(family.kind)});
    infobase->Announce(family.renamed, old_name, new_name);
  });
}

// Either output may be null and is then skipped. The stored format is looked up even when only the
// definition is wanted, so a failure there ends the call before the definition is read.
KbxStatus Read(const ItemFamily& family, VirezuduHandle* infobase, const ItemId* id,
               CharFormat* format, char* definition) {
  return Guarded([&] {
    if (format != nullptr) CheckedRecord(format);
    const ByteView stored = infobase->item_cache.ItemFormat(family.format_class, id->parts[0]);
    if (format != nullptr) *format = UnpackCharacterRecord(*infobase, stored);
    if (definition == nullptr) return;
    Request(FE_READ_FIELD, infobase->Engine(),
            ReadFieldBlock{.item_id = id->parts[0], .picture = definition});
  });
}

// Replaces both the format and, for a field, the picture: a null definition clears the picture to
// empty and does not keep the old one. The definition is checked first, before anything is stored.
KbxStatus Write(const ItemFamily& family, VirezuduHandle* infobase, const ItemId* id,
                const CharFormat* format, const char* definition) {
  return Guarded([&] {
    const WriteFieldBlock item{.item_id = id->parts[0], .picture = DefinitionOrEmpty(definition)};
    const Bytes stored = PackIfAllowed(*infobase, family.right, format);
    WriteNamedResource(*infobase, GetItemFormatId(*infobase, family.format_class, item.item_id),
                       stored);
    // Highlighters carry no definition, so their format is all there is to write.
    if (family.kind == ItemKind::FIELD) Request(FE_WRITE_FIELD, infobase->Engine(), item);
    infobase->Announce(family.written, id);
  });
}

// `*id` is assigned only after the lookup has succeeded, so a missing name leaves the caller's
// value as it was.
KbxStatus GetId(const ItemFamily& family, VirezuduHandle* infobase, const char* name, ItemId* id) {
  return Guarded([&] { *id = MakeItemId(GetItemId(*infobase, name, family.kind)); });
}

}  // namespace

KbxStatus Kbx_AddField(VirezuduHandle* infobase, const char* name, uint32_t type,
                       uint32_t index_options, const CharFormat* format, const char* definition,
                       ItemId* id) {
  return Add(FIELDS, infobase, name, type, index_options, format, definition, id);
}
KbxStatus Kbx_RemoveField(VirezuduHandle* infobase, const char* name) {
  return Remove(FIELDS, infobase, name);
}
KbxStatus Kbx_RenameField(VirezuduHandle* infobase, const char* old_name, const char* new_name) {
  return Rename(FIELDS, infobase, old_name, new_name);
}
KbxStatus Kbx_ReadField(VirezuduHandle* infobase, const ItemId* id, CharFormat* format,
                        char* definition) {
  return Read(FIELDS, infobase, id, format, definition);
}
KbxStatus Kbx_WriteField(VirezuduHandle* infobase, const ItemId* id, const CharFormat* format,
                         const char* definition) {
  return Write(FIELDS, infobase, id, format, definition);
}
KbxStatus Kbx_GetFieldID(VirezuduHandle* infobase, const char* name, ItemId* id) {
  return GetId(FIELDS, infobase, name, id);
}
// Send hands back a result code, which MapEngineError turns into a status, so no Guarded is
// needed. The question carries an ID and no kind, which lets highlighters and the catalog use this
// export too.
KbxStatus Kbx_GetFieldName(VirezuduHandle* infobase, const ItemId* id, char* name) {
  return MapEngineError(Send(FE_GET_FIELD_NAME, infobase->Engine(),
                             GetFieldNameBlock{.item_id = id->parts[0], .name = name}));
}

KbxStatus Kbx_GetFieldType(VirezuduHandle* infobase, const ItemId* id, uint32_t* type) {
  return Guarded([&] { *type = GetItemType(*infobase, id->parts[0]); });
}

// The answer is in the terms that Kbx_AddField takes, not in the engine's flags.
KbxStatus Kbx_GetFieldIndexOptions(VirezuduHandle* infobase, const ItemId* id,
                                   uint32_t* index_options) {
  return Guarded([&] {
    const ReadFieldBlock item{.item_id = id->parts[0]};
    *index_options =
        FromEngineFlags(Request(FE_READ_FIELD, infobase->Engine(), item).index_options);
  });
}

// A highlighter is always text whose words are indexed one by one: FIELD_INDEX_VALUES becomes
// engine flags of 0. It has no definition, so its picture is empty.
KbxStatus Kbx_AddHighlighter(VirezuduHandle* infobase, const char* name, const CharFormat* format,
                             ItemId* id) {
  return Add(HIGHLIGHTERS, infobase, name, FIELD_TYPE_TEXT, FIELD_INDEX_VALUES, format, nullptr,
             id);
}
KbxStatus Kbx_RemoveHighlighter(VirezuduHandle* infobase, const char* name) {
  return Remove(HIGHLIGHTERS, infobase, name);
}
KbxStatus Kbx_RenameHighlighter(VirezuduHandle* infobase, const char* old_name,
                                const char* new_name) {
  return Rename(HIGHLIGHTERS, infobase, old_name, new_name);
}
// With a null definition, Read stops after the format and sends no FE_READ_FIELD.
KbxStatus Kbx_ReadHighlighter(VirezuduHandle* infobase, const ItemId* id, CharFormat* format) {
  return Read(HIGHLIGHTERS, infobase, id, format, nullptr);
}
KbxStatus Kbx_WriteHighlighter(VirezuduHandle* infobase, const ItemId* id,
                               const CharFormat* format) {
  return Write(HIGHLIGHTERS, infobase, id, format, nullptr);
}
KbxStatus Kbx_GetHighlighterID(VirezuduHandle* infobase, const char* name, ItemId* id) {
  return GetId(HIGHLIGHTERS, infobase, name, id);
}
KbxStatus Kbx_GetHighlighterName(VirezuduHandle* infobase, const ItemId* id, char* name) {
  return Kbx_GetFieldName(infobase, id, name);
}
