// The encoder of hit lists: builds a HitSet from positions in ascending order.
#pragma once

#include <array>
#include <span>

#include "engine/manager/hits/hit_set.h"

namespace kestrune::engine {

// A position that sorts before the one added last, or has a component above the end mark, is an
// impossible argument. A position without components is written as (0).
class HitSetWriter {
 public:
  HitSetWriter() = default;

  // Begins with the entries of `cursor` up to its current one, taking over their bytes as they are.
  explicit HitSetWriter(const HitCursor& cursor);

  // Begins with the bytes of a whole list of `count` entries, whose last position is (`last`), and
  // keeps room for `more` bytes after them.
  HitSetWriter(ByteView coded, uint32_t last, uint64_t count, size_t more);

  void Reserve(size_t bytes) { coded_.reserve(bytes); }

  void Add(const Tumbler& position) { AppendRun(position.Components(), 1); }
  void Add(Position position) { AppendRun(position, 1); }

  // Appends the positions of a flat list from edges[2k] up to edges[2k + 1], for each k, beyond
  // the last position added, which has one component. The list is coded as AppendRun would code it.
  void AppendIntervals(std::span<const uint32_t> edges);

  // Appends `position` and its `count` - 1 successors.
  void AppendRun(Position position, uint32_t count) {
    if (position.size() == 1 && last_ == 0 && position[0] >= components_[0]) {
      MoveToSibling(position[0]);
    } else {
      MoveTo(position);
    }
    if (uint64_t{components_[last_]} + count - 1 > MAX_HIT_NUMBER) RefusePosition();
    components_[last_] += count - 1;
    successors_ += count - 1;
    count_ += count;
  }

  // The set that was written. The writer is spent.
  HitSet Close();

 private:
  // The state of a flat list's end: its last position, and the successors not written yet.
  struct FlatEnd {
    uint32_t& last;
    uint32_t& successors;
  };

  // A sink that writes into room made ahead of it, where pushing bytes onto a vector would fetch
  // its end again after each byte.
  struct Room {
    uint8_t* next;
    void push_back(uint8_t byte) { *next++ = byte; }
  };

  void MoveToSibling(uint32_t component) {
    PutSibling(coded_, {components_[last_], successors_}, component);
  }

  void WriteSuccessors() { PutSuccessors(coded_, successors_); }
  void WriteNumber(uint32_t number) { PutNumber(coded_, number); }

  template <typename Sink>
  static void PutSibling(Sink& sink, FlatEnd end, uint32_t component) {
    const uint32_t delta = component - end.last;
    end.last = component;
    if (delta == 1) {
      ++end.successors;
    } else {
      PutSuccessors(sink, end.successors);
      PutNumber(sink, delta);
    }
  }

  template <typename Sink>
  static void PutSuccessors(Sink& sink, uint32_t& successors) {
    if (successors == 0) return;
    if (successors > 1) sink.push_back(static_cast<uint8_t>(HitTag::RUN));
    PutNumber(sink, successors);
    successors = 0;
  }

  static constexpr size_t MAX_NUMBER_SIZE = 5;
  using LongNumber = std::array<uint8_t, MAX_NUMBER_SIZE>;

  template <typename Sink>
  static void PutNumber(Sink& sink, uint32_t number) {
    if (number > HIT_NUMBER_BITS - HIT_NUMBER_BIAS) {
      LongNumber bytes;
      for (size_t i = SpellLongNumber(number, bytes); i < bytes.size(); ++i)
        sink.push_back(bytes[i]);
      return;
    }
    sink.push_back(static_cast<uint8_t>(number + HIT_NUMBER_BIAS));
  }

  // Spells the number into the end of `bytes`, and answers where it begins.
  static size_t SpellLongNumber(uint32_t number, LongNumber& bytes);

  // A number, and a run's tag and number.
  static constexpr size_t MAX_INTERVAL_SIZE = 2 * MAX_NUMBER_SIZE + 1;
  // How many intervals AppendIntervals makes room for at a time.
  static constexpr size_t INTERVALS_AT_A_TIME = 1024;

  [[noreturn]] static void RefusePosition();

  void WriteItem(HitTag tag, uint32_t number);
  void WriteDeepEnd(Position components);
  void WriteBranch(Position position, size_t fork);
  void MoveTo(Position position);

  Bytes coded_;
  size_t last_ = 0;          // The index of the previous entry's last component.
  uint32_t successors_ = 0;  // Not written yet: their run may still grow.
  uint64_t count_ = 0;
  std::array<uint32_t, MAX_HIT_DEPTH> components_ = {};
};

}  // namespace kestrune::engine
