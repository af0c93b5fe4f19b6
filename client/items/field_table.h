// Lookups in the engine's table of named items: fields, highlighters and the built-in items.
#pragma once

#include <kbx.h>

#include <optional>

#include "client/core/engine_binding.h"
#include "client/core/item_kinds.h"

namespace kestrune::client {

constexpr uint16_t EngineKind(ItemKind kind) {
  return static_cast<uint16_t>(kind) + protocol::ITEM_KIND_OFFSET;
}

// The engine's index flags of an item.
enum IndexFlag : uint16_t {
  INDEX_SEPARATE = 0x1,     // Its words do not count as those of the text around it.
  INDEX_NO_WORDS = 0x4,     // They are not indexed one by one.
  INDEX_WHOLE_VALUE = 0x8,  // Its whole text is one term.
};

// The ID of a name. When it is missing, Find gives nothing and Get throws.
std::optional<uint32_t> FindItemId(VirezuduHandle& infobase, const char* name, ItemKind kind);
uint32_t GetItemId(VirezuduHandle& infobase, const char* name, ItemKind kind);

// The kind of an item; nothing if the engine cannot tell. Remembered, so cheap to ask again.
std::optional<ItemKind> FindItemKind(VirezuduHandle& infobase, uint32_t id);

// The FIELD_TYPE_ of an item. That of the built-in text item takes no request.
uint16_t GetItemType(VirezuduHandle& infobase, uint32_t id);

// Gives a new infobase the built-in items that the engine does not make.
void AddBuiltInItems(VirezuduHandle& infobase);

// Fills in `infobase.built_in`. An item that cannot be found is left 0. An unnamed item that cannot
// be found is left 0.
void LoadBuiltInItems(VirezuduHandle& infobase);

}  // namespace kestrune::client
