#pragma once

#include <cstdint>

namespace kestrune::engine {

class IndexRecord;

// Where an entry lies with respect to the wanted range of keys.
enum class KeyMatch { MATCH = 0, BEFORE = 1, PAST = -1, SKIP = 0x8000 };

// Bounds and filters a walk over an index.
class KeyMatcher {
 public:
  virtual ~KeyMatcher() = default;

  // Reports a matching entry. Returns true to end the walk.
  virtual bool OnMatch(IndexRecord& entry, int32_t index) = 0;

  // SKIP is for an entry that lies within the range and does not match.
  virtual KeyMatch Compare(IndexRecord& entry) = 0;
};

}  // namespace kestrune::engine
