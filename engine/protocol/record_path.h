// A record's place in the order of its infobase.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace kestrune::protocol {

constexpr size_t MAX_PATH_COMPONENTS = 64;

// The engine touches only the first `count` components. No components, or the single component 0,
// is the position before the first record.
struct [[gnu::packed]] RecordPath {
  uint16_t count = 0;
  uint32_t components[MAX_PATH_COMPONENTS] = {};

  bool operator==(const RecordPath& other) const {
    if (count != other.count) return false;
    for (size_t i = 0; i < count && i < MAX_PATH_COMPONENTS; ++i) {
      if (components[i] != other.components[i]) return false;
    }
    return true;
  }
};
static_assert(sizeof(RecordPath) == 2 + 4 * MAX_PATH_COMPONENTS);

}  // namespace kestrune::protocol
