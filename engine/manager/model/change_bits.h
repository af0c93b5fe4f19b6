// An entry of an upper layer that neither is whole nor hides is an amendment. It repeats the plain
// fields of the entry below, and these bits of its flags name the parts that are its own.
#pragma once

#include <cstdint>

#include "engine/storage/index/typed_record.h"

namespace kestrune::engine {

inline constexpr uint16_t CHANGED_NAME = 0x04;
inline constexpr uint16_t CHANGED_LEVEL = 0x04;
inline constexpr uint16_t CHANGED_HITS = 0x08;
inline constexpr uint16_t CHANGED_DATA = 0x08;  // Of a resource.
inline constexpr uint16_t CHANGED_CONTENT = 0x10;
inline constexpr uint16_t CHANGED_PICTURE = 0x10;
inline constexpr uint16_t CHANGED_MARKER = 0x40;
inline constexpr uint16_t CHANGED_BASE_COPY = 0x80;

// Whether `entry` brings its own version of `part`. A whole entry brings every part.
inline bool Carries(const TypedRecord& entry, uint16_t part) {
  return (entry.flags & (ENTRY_WRITTEN | part)) != 0;
}

inline bool IsAmendment(const TypedRecord& entry) {
  return entry.layer != BASE_LAYER && (entry.flags & (ENTRY_WRITTEN | ENTRY_HIDES)) == 0;
}

}  // namespace kestrune::engine
