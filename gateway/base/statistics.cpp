#include "gateway/base/statistics.h"

#include <mutex>

#include "platform/system/clock.h"

namespace kestrune::gateway {
namespace {

std::mutex mutex;
std::optional<std::time_t> start_time;
ServerStatistics statistics;

}  // namespace

void CreateStatistics() {
  const std::lock_guard lock(mutex);
  start_time = platform::Now();
  statistics = {};
}

void FreeStatistics() {
  const std::lock_guard lock(mutex);
  start_time.reset();
}

std::optional<std::time_t> GetStartTime() {
  const std::lock_guard lock(mutex);
  return start_time;
}

void CountStatistic(Statistic kind) {
  const std::lock_guard lock(mutex);
  ++statistics[kind].current;
  ++statistics[kind].total;
}

ServerStatistics SnapshotStatistics() {
  const std::lock_guard lock(mutex);
  const ServerStatistics snapshot = statistics;
  statistics[Statistic::REQUESTS].current = 0;
  statistics[Statistic::ERRORS].current = 0;
  return snapshot;
}

Counted::~Counted() {
  const std::lock_guard lock(mutex);
  --statistics[kind_].current;
}

}  // namespace kestrune::gateway
