// The encoder of hit lists: builds a HitSet from positions in ascending order.
#pragma once

#include <array>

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
  void MoveToSibling(uint32_t component) {
    const uint32_t delta = component - components_[last_];
    components_[last_] = component;
    if (delta == 1) {
      ++successors_;
    } else {
      WriteSuccessors();
      WriteNumber(delta);
    }
  }

  void WriteSuccessors() {
    if (successors_ == 0) return;
    if (successors_ > 1) coded_.push_back(static_cast<uint8_t>(HitTag::RUN));
    WriteNumber(successors_);
    successors_ = 0;
  }

  void WriteNumber(uint32_t number) {
    if (number > HIT_NUMBER_BITS - HIT_NUMBER_BIAS) return WriteLongNumber(number);
    coded_.push_back(static_cast<uint8_t>(number + HIT_NUMBER_BIAS));
  }

  [[noreturn]] static void RefusePosition();

  void WriteLongNumber(uint32_t number);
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
