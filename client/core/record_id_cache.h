// Callers name a record by its RecordId, the engine by its path. This converts between the two and
// remembers the pairs that it made last.
#pragma once

#include <kbx.h>

#include <array>
#include <cstddef>
#include <span>

#include "engine/protocol/record_path.h"

namespace kestrune::client {

class RecordIdCache {
 public:
  explicit RecordIdCache(VirezuduHandle& infobase) : infobase_(infobase) {}

  // Both throw when there is no such record.
  RecordId EnginePathToRecordId(const protocol::RecordPath& path);
  protocol::RecordPath RecordIdToEnginePath(const RecordId& id);

  void Forget(const protocol::RecordPath& path);
  void Clear() { count_ = next_ = 0; }

 private:
  static constexpr size_t CAPACITY = 25;

  struct Pair {
    RecordId id;
    protocol::RecordPath path;
  };

  std::span<Pair> Pairs() { return {pairs_.data(), count_}; }
  void Remember(const RecordId& id, const protocol::RecordPath& path);

  VirezuduHandle& infobase_;
  std::array<Pair, CAPACITY> pairs_;
  size_t count_ = 0;
  size_t next_ = 0;  // The slot that the next pair takes: once all are used, the oldest.
};

// Up to format version 777 records have no number, and the RecordId is the path itself: each
// component plus one as a big-endian base-128 number, then a zero byte. Packing throws when that
// takes more than its 16 bytes.
RecordId PackOlderRecordId(const protocol::RecordPath& path);
protocol::RecordPath UnpackOlderRecordId(const RecordId& id);

}  // namespace kestrune::client
