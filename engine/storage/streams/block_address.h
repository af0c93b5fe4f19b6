#pragma once

#include <cstdint>

namespace kestrune::engine {

// Names a virtual block, and with it the chain that begins there. Page 0 is none.
struct BlockAddress {
  uint32_t page = 0;
  uint16_t offset = 0;

  bool IsNull() const { return page == 0; }
  explicit operator bool() const { return page != 0; }
  bool operator==(const BlockAddress&) const = default;
};

// Blocks of one category share pages.
enum class BlockCategory : uint16_t { RECORD_CONTENT = 0, RESOURCE_DATA = 1, HIT_LISTS = 2 };

}  // namespace kestrune::engine
