#pragma once

#include <atomic>
#include <functional>

#include "platform/system/clock.h"

namespace kestrune::test {

// While one exists, time passes only when somebody sleeps or the test advances it.
class FakeClock : public platform::Clock {
 public:
  static constexpr std::time_t START = 1'000'000'000;  // 9 September 2001, 01:46:40 UTC.

  FakeClock() : previous_(platform::ReplaceClock(this)) {}
  ~FakeClock() { platform::ReplaceClock(previous_); }

  void Advance(platform::Milliseconds duration) { elapsed_ += duration.count(); }

  platform::Milliseconds TickCount() override { return platform::Milliseconds(elapsed_); }
  std::time_t Now() override { return START + elapsed_ / 1000; }
  void Sleep(platform::Milliseconds duration) override {
    Advance(duration);
    if (on_sleep) on_sleep();
  }

  // What happens elsewhere while the code under test waits.
  std::function<void()> on_sleep;

 private:
  platform::Clock* previous_;
  std::atomic<int64_t> elapsed_ = 0;
};

}  // namespace kestrune::test
