#include "client/items/field_table.h"

#include "client/core/virezudu_handle.h"

namespace kestrune::client {

using namespace protocol;
namespace {

constexpr char TEXT_ITEM_NAME[] = "\x01txt";
constexpr uint16_t INDEXED_AS_NAME = INDEX_SEPARATE | INDEX_NO_WORDS | INDEX_WHOLE_VALUE;

// The built-in items besides the text item. They have no names.
constexpr struct {
  ItemKind kind;
  uint16_t engine_flags;
  uint32_t BuiltInItems::*id;
} UNNAMED_ITEMS[] = {
    {ItemKind::NOTE, INDEX_SEPARATE, &BuiltInItems::note},
    {ItemKind::POPUP, INDEX_SEPARATE, &BuiltInItems::popup},
    {ItemKind::JUMP, INDEXED_AS_NAME, &BuiltInItems::jump},
    {ItemKind::BOOKMARK, INDEXED_AS_NAME, &BuiltInItems::bookmark},
};

GetFieldIdBlock IdQuestion(const char* name, ItemKind kind) {
  return {.name = CheckedName(name), .kind = EngineKind(kind)};
}

}  // namespace

std::optional<uint32_t> FindItemId(VirezuduHandle& infobase, const char* name, ItemKind kind) {
  const auto found = RequestIfFound(FE_GET_FIELD_ID, infobase.Engine(), IdQuestion(name, kind));
  if (!found) return std::nullopt;
  return uint32_t{found->item_id};
}

uint32_t GetItemId(VirezuduHandle& infobase, const char* name, ItemKind kind) {
  return Request(FE_GET_FIELD_ID, infobase.Engine(), IdQuestion(name, kind)).item_id;
}

std::optional<ItemKind> FindItemKind(VirezuduHandle& infobase, uint32_t id) {
  return infobase.item_cache.Kind(id);
}

uint16_t GetItemType(VirezuduHandle& infobase, uint32_t id) {
  if (id == infobase.built_in.text) return VALUE_TEXT;
  return Request(FE_READ_FIELD, infobase.Engine(), ReadFieldBlock{.item_id = id}).value_type;
}

void AddBuiltInItems(VirezuduHandle& infobase) {
  for (const auto& item : UNNAMED_ITEMS) {
    Request(FE_ADD_FIELD, infobase.Engine(),
            AddFieldBlock{.name = "",
                          .kind = EngineKind(item.kind),
                          .value_type = VALUE_TEXT,
                          .index_options = item.engine_flags,
                          .picture = ""});
  }
}

// A built-in item that a damaged file has lost costs what it holds, and no more: the infobase opens
// without it, and what needs it fails as for any item that does not exist.
void LoadBuiltInItems(VirezuduHandle& infobase) {
  infobase.built_in.text = FindItemId(infobase, TEXT_ITEM_NAME, ItemKind::TEXT).value_or(0);
  for (const auto& item : UNNAMED_ITEMS) {
    infobase.built_in.*item.id = FindItemId(infobase, "", item.kind).value_or(0);
  }
}

}  // namespace kestrune::client
