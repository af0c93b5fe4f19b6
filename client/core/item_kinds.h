// The stored numbers that tell an infobase's items apart.
#pragma once

#include <cstdint>

namespace kestrune::client {

// Of the items of the engine's field table.
enum class ItemKind : uint16_t {
  TEXT = 1,
  FIELD = 2,
  HIGHLIGHTER = 3,
  NOTE = 4,
  POPUP = 5,
  JUMP = 6,
  BOOKMARK = 7,
};

// What a named resource holds.
enum ResourceClass : uint16_t {
  CLASS_PROPERTY = 2,
  CLASS_OLDER_FONT = 3,     // No data: the ID is the font's number in the older forms.
  CLASS_OBJECT_CLASS = 4,   // The u16 number of a class of named objects.
  CLASS_PAGE_LAYOUT = 5,    // The VMX items of the built-in kind.
  CLASS_VMX_KIND = 6,       // The u16 number of a kind of VMX items.
  CLASS_LEVEL_FORMAT = 16,  // Named by the level's ID in decimal.
  CLASS_PARA_STYLE = 17,
  CLASS_CHAR_STYLE = 18,
  CLASS_LINK_STYLE = 19,
  CLASS_FIELD_FORMAT = 20,  // These two are named by the item's ID in decimal.
  CLASS_HIGHLIGHTER_FORMAT = 21,
  CLASS_FONT_NAME = 32,  // These three have no data: the older forms store a name as its ID.
  CLASS_JUMP_DESTINATION = 33,
  CLASS_BOOKMARK = 34,
  FIRST_ASSIGNED_CLASS = 0x8000,  // Named objects and VMX items.
};

}  // namespace kestrune::client
