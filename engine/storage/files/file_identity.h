#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/system/bytes.h"

namespace kestrune::engine {

// The two random words that tell one file from all others. Companion files and shadows store those
// of their infobase.
struct FileIdentity {
  static FileIdentity Load(ByteView bytes, size_t offset) {
    return {LoadU32(bytes, offset), LoadU32(bytes, offset + 4)};
  }

  void Store(ByteSpan bytes, size_t offset) const {
    StoreU32(bytes, offset, a);
    StoreU32(bytes, offset + 4, b);
  }

  bool operator==(const FileIdentity&) const = default;

  uint32_t a = 0;
  uint32_t b = 0;
};

}  // namespace kestrune::engine
