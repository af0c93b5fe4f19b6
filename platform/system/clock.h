// Time, behind a seam: under a test's clock a wait of twenty seconds takes none.
#pragma once

#include <chrono>
#include <ctime>

namespace kestrune::platform {

using Milliseconds = std::chrono::milliseconds;

class Clock {
 public:
  virtual Milliseconds TickCount() = 0;
  virtual std::time_t Now() = 0;
  virtual void Sleep(Milliseconds duration) = 0;

 protected:
  ~Clock() = default;
};

// Null restores the system's clock. Answers the previous one.
Clock* ReplaceClock(Clock* clock);

// The time since some fixed moment. It never jumps or runs backward.
Milliseconds TickCount();
// The time of day.
std::time_t Now();
void Sleep(Milliseconds duration);

std::tm LocalTime(std::time_t time);

}  // namespace kestrune::platform
