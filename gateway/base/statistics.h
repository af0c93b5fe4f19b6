// What the gateway has served since it started, and what it holds now.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>

namespace kestrune::gateway {

enum class Statistic {
  USERS = 1,
  INFOBASES,
  QUERIES,
  DOCUMENTS,
  TOCS,
  OBJECTS,
  STANDARD_OBJECTS,
  REQUESTS,
  ERRORS,
};

struct ServerStatistics {
  struct Counter {
    uint32_t current = 0;  // Of requests and errors: those since the last snapshot.
    uint32_t total = 0;
    bool operator==(const Counter&) const = default;
  };

  Counter& operator[](Statistic kind) { return counters[static_cast<size_t>(kind) - 1]; }
  const Counter& operator[](Statistic kind) const {
    return counters[static_cast<size_t>(kind) - 1];
  }
  bool operator==(const ServerStatistics&) const = default;

  std::array<Counter, static_cast<size_t>(Statistic::ERRORS)> counters;
};

// Starts counting from 0, now. Any thread may call the others.
void CreateStatistics();
void FreeStatistics();
// Nothing while there are no statistics.
std::optional<std::time_t> GetStartTime();

void CountStatistic(Statistic kind);
ServerStatistics SnapshotStatistics();

// Counts a thing, and keeps it among the current ones for as long as it lives.
class Counted {
 public:
  explicit Counted(Statistic kind) : kind_(kind) { CountStatistic(kind); }
  Counted(const Counted&) = delete;
  ~Counted();

 private:
  Statistic kind_;
};

}  // namespace kestrune::gateway
