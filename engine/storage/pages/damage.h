// Stored bytes are not trusted: about one damaged page in a thousand passes its check word.
#pragma once

#include <cstdint>

#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {

// Raises "damaged page" for a count, offset, length or link that cannot be right.
inline void CheckSound(bool sound) {
  if (!sound) [[unlikely]] {
    RaiseDamaged();
  }
}

// Notices that a walk along page links has come round, within a few laps and in constant space:
// it remembers the page reached at every power of two of steps.
class LoopGuard {
 public:
  void Visit(uint32_t page) {
    CheckSound(page != landmark_);
    ++steps_;
    if ((steps_ & (steps_ - 1)) == 0) landmark_ = page;
  }

 private:
  uint32_t landmark_ = 0;
  uint32_t steps_ = 0;
};

}  // namespace kestrune::engine
