#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/system/bytes.h"

namespace kestrune::engine {

// Up to 30 values under ids from 1 to 255: the roots of a page store, and the counters of a file.
// Stored as 30 entries without padding; id 0 marks a free entry.
//
//   0    2       6
//   | id | value | id | value | ...
class IdValueTable {
 public:
  static constexpr size_t CAPACITY = 30;
  static constexpr size_t STORED_SIZE = 180;

  // From and to the first STORED_SIZE bytes of `stored`.
  static IdValueTable Load(ByteView stored);
  void Store(ByteSpan stored) const;

  std::optional<uint32_t> Get(uint16_t id) const;

  // Whether the id is present or an entry is free.
  bool HasRoomFor(uint16_t id) const;

  // Returns whether the table changed. Raises "table full" when there is no room for the id.
  bool Set(uint16_t id, uint32_t value);

  // Sets every id of `other` here. Returns whether it had any.
  bool Merge(const IdValueTable& other);

  void Clear() { *this = {}; }

  bool operator==(const IdValueTable&) const = default;

 private:
  // CAPACITY when no entry holds the id.
  size_t IndexOf(uint16_t id) const;

  std::array<uint16_t, CAPACITY> ids_{};
  std::array<uint32_t, CAPACITY> values_{};
};

}  // namespace kestrune::engine
