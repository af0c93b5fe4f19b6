#pragma once

#include <algorithm>

#include "platform/system/clock.h"

namespace kestrune::engine {

// Paces a wait for another process. Most waits are over at once, so the pauses start short and
// grow to a tenth of a second.
class Patience {
 public:
  explicit Patience(std::chrono::seconds limit) : deadline_(platform::TickCount() + limit) {}

  // Sleeps before the next try. False, at once, when the time is up.
  bool Pause() {
    if (platform::TickCount() >= deadline_) return false;
    platform::Sleep(pause_);
    pause_ = std::min(pause_ * 2, LONGEST_PAUSE);
    return true;
  }

 private:
  static constexpr platform::Milliseconds LONGEST_PAUSE{100};

  platform::Milliseconds deadline_;
  platform::Milliseconds pause_{1};
};

}  // namespace kestrune::engine
