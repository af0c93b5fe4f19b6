// All that content and queries need to know of their infobase: its form, its character tables, and
// the names and IDs of its items. InfobaseCatalog asks the engine; tests and fuzzers need none.
#pragma once

#include <kbx.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "client/core/character_tables.h"
#include "client/core/item_kinds.h"

namespace kestrune::client {

// The longest name, heading or word that content and queries keep.
constexpr size_t MAX_KEPT_TEXT = KBX_NAME_SIZE - 1;

// The IDs of the field-table items that every infobase has.
struct BuiltInItems {
  bool IsGroup(uint32_t item) const { return item == note || item == popup; }
  bool IsName(uint32_t item) const { return item == jump || item == bookmark; }

  uint32_t text = 0;
  uint32_t note = 0;
  uint32_t popup = 0;
  uint32_t jump = 0;
  uint32_t bookmark = 0;
};

// A search by name gives nothing for a name that doesn't exist, and throws for any other failure.
// An optional answer about an ID, which may come from damaged content, is missing after any
// failure. The rest throw.
class Catalog {
 public:
  virtual ~Catalog() = default;

  virtual bool IsOlderForm() const = 0;
  virtual const BuiltInItems& BuiltIn() const = 0;
  virtual const CharacterTables& Characters() const = 0;

  virtual std::optional<uint32_t> FindLevel(const std::string& name) = 0;
  virtual std::optional<std::string> LevelName(uint32_t level) = 0;
  // The level of the next depth; below the last level of headings, 0.
  virtual uint32_t LevelBelow(uint32_t level) = 0;

  virtual std::optional<uint32_t> FindItem(ItemKind kind, const std::string& name) = 0;
  virtual std::optional<std::string> ItemName(uint32_t item) = 0;
  virtual std::optional<ItemKind> KindOf(uint32_t item) = 0;
  virtual bool HoldsText(uint32_t item) = 0;
  // The value of a text in any other item. A double holds every integer, date and time exactly.
  virtual std::optional<double> ParseValue(uint32_t item, const std::string& text) = 0;

  // The named resources through which the older forms refer to names.
  virtual std::optional<uint32_t> FindName(ResourceClass name_class, const std::string& name) = 0;
  virtual uint32_t FindOrCreateName(ResourceClass name_class, const std::string& name) = 0;
  virtual std::optional<std::string> TryNameOf(uint32_t id) = 0;
  virtual std::string NameOf(uint32_t id) = 0;
  virtual std::optional<uint32_t> ObjectClassId(uint32_t object) = 0;
};

}  // namespace kestrune::client
