#include "platform/system/clock.h"

#include <atomic>
#include <thread>

namespace kestrune::platform {
namespace {

std::atomic<Clock*> replacement = nullptr;

}  // namespace

Clock* ReplaceClock(Clock* clock) { return replacement.exchange(clock); }

Milliseconds TickCount() {
  if (Clock* clock = replacement) return clock->TickCount();
  return std::chrono::floor<Milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

std::time_t Now() {
  if (Clock* clock = replacement) return clock->Now();
  return std::time(nullptr);
}

void Sleep(Milliseconds duration) {
  if (Clock* clock = replacement) return clock->Sleep(duration);
  std::this_thread::sleep_for(duration);
}

std::tm LocalTime(std::time_t time) {
  std::tm local = {};
  localtime_r(&time, &local);
  return local;
}

}  // namespace kestrune::platform
