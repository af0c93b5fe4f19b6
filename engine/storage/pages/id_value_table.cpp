/*
 * Keeps ids and values in two parallel arrays and finds everything by a linear search through
 * `IndexOf`. The same search for id 0 finds a free entry, so lookup, room check and insertion
 * share one method whose answer `CAPACITY` means not found.
 */
#include "engine/storage/pages/id_value_table.h"

#include <algorithm>

#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {
namespace {

// Entries are packed, so entry 2 has its id at byte 12 and its value at 14, and 30 entries fill
// 180 bytes.
constexpr size_t ENTRY_SIZE = 6;
constexpr size_t VALUE_OFFSET = 2;
constexpr uint16_t FREE_ENTRY = 0;

}  // namespace

IdValueTable IdValueTable::Load(ByteView stored) {
  IdValueTable table;
  for (size_t i = 0; i < CAPACITY; ++i) {
    table.ids_[i] = LoadU16(stored, i * ENTRY_SIZE);
    table.values_[i] = LoadU32(stored, i * ENTRY_SIZE + VALUE_OFFSET);
  }
  return table;
}

void IdValueTable::Store(ByteSpan stored) const {
  for (size_t i = 0; i < CAPACITY; ++i) {
    StoreU16(stored, i * ENTRY_SIZE, ids_[i]);
    StoreU32(stored, i * ENTRY_SIZE + VALUE_OFFSET, values_[i]);
  }
}

size_t IdValueTable::IndexOf(uint16_t id) const {
  return static_cast<size_t>(std::ranges::find(ids_, id) - ids_.begin());
}

std::optional<uint32_t> IdValueTable::Get(uint16_t id) const {
  const size_t index = IndexOf(id);
  if (index == CAPACITY) return std::nullopt;
  return values_[index];
}

bool IdValueTable::HasRoomFor(uint16_t id) const {
  return IndexOf(id) < CAPACITY || IndexOf(FREE_ENTRY) < CAPACITY;
}

bool IdValueTable::Set(uint16_t id, uint32_t value) {
  size_t index = IndexOf(id);
  if (index < CAPACITY && values_[index] == value) return false;
  // A free entry is sought only for an absent id; a present one is overwritten in place, even in a
  // full table.
  if (index == CAPACITY) index = IndexOf(FREE_ENTRY);
  if (index == CAPACITY) Raise(Message::COUNTER_TABLE_FULL, Site{324});
  ids_[index] = id;
  values_[index] = value;
  return true;
}

// The result tells whether `other` held an entry, not whether this table changed. If the table
// fills up midway, the entries already set stay.
bool IdValueTable::Merge(const IdValueTable& other) {
  bool had_any = false;
  for (size_t i = 0; i < CAPACITY; ++i) {
    if (other.ids_[i] == FREE_ENTRY) continue;
    Set(static_cast<uint8_t>(other.ids_[i]), other.values_[i]);
    had_any = true;
  }
  return had_any;
}

}  // namespace kestrune::engine
