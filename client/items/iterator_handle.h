// A walk, in both directions, over the names of one family of items. The engine is asked for them
// in batches, of which the iterator keeps a window around its place.
#pragma once

#include <memory_resource>
#include <set>
#include <string>
#include <vector>

#include "client/core/api_records.h"
#include "client/core/enumeration.h"
#include "client/core/virezudu_handle.h"

struct IteratorHandle : kestrune::client::ListedHandle {
 public:
  using Names = std::pmr::vector<kestrune::client::NameBuffer>;

  static constexpr size_t BATCH_SIZE = 16;
  static constexpr size_t WINDOW_SIZE = 2 * BATCH_SIZE;

  enum class Direction { FORWARD, BACKWARD };

  virtual ~IteratorHandle() = default;

  // The moves. Each answers the name that it reached, or null when the names ran out.
  const char* Restart(Direction direction, uint32_t skip);
  const char* Move(Direction direction, uint32_t skip);
  virtual const char* Find(const char* wanted);

 protected:
  explicit IteratorHandle(kestrune::client::HeapPool& pool)
      : window_(&pool), resumed_from_(&pool) {}

  // Appends to `batch` the names that the engine's enumerations report for these arguments.
  virtual void Fetch(const char* start, int16_t steps, Direction direction, Names& batch) = 0;

  // A request that the engine has to run again reports its names again from the first.
  static void AddReported(const char* name, Names& batch);

  // Replaces the window with the batch that begins at `start`, and stands on its first name.
  void StartAt(const char* start, Direction direction);
  bool Step(Direction direction);
  void Forget();
  const char* Current() const { return window_.empty() ? nullptr : window_[current_].data(); }

 private:
  bool Extend(const char* start, int16_t steps, Direction direction);
  bool Resume(Direction direction);

  Names window_;  // In forward order.
  size_t current_ = 0;

  // The names from which batches were fetched since the walk last started or turned.
  std::pmr::set<std::pmr::string> resumed_from_;
  Direction resumed_towards_ = Direction::FORWARD;
};

namespace kestrune::client {

// The iterator of every family that the engine can enumerate from any name on. `request` is an
// enumeration block that has only the family's own fields set.
template <typename Block>
class EngineIterator final : public IteratorHandle {
 public:
  EngineIterator(HeapPool& pool, protocol::MethodCode code, protocol::EngineHandle* target,
                 const Block& request, const char* pattern)
      : IteratorHandle(pool),
        code_(code),
        target_(target),
        request_(request),
        pattern_(MakeName(CheckedName(pattern))) {}

 private:
  void Fetch(const char* start, int16_t steps, Direction direction, Names& batch) override {
    request_.start = start;
    request_.pattern = pattern_.data();
    request_.steps = steps;
    request_.forward = direction == Direction::FORWARD;
    Enumerate(code_, target_, request_, [&](const char* name, auto...) {
      AddReported(name, batch);
      return batch.size() < BATCH_SIZE;
    });
  }

  protocol::MethodCode code_;
  protocol::EngineHandle* target_;
  Block request_;
  NameBuffer pattern_;
};

IteratorHandle* NewResourceIterator(VirezuduHandle& infobase, uint16_t resource_class,
                                    const char* pattern);

}  // namespace kestrune::client
