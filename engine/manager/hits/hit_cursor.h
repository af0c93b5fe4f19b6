// The decoder of hit lists. Searches spend their time here, so the common steps are inline.
#pragma once

#include <array>

#include "engine/manager/hits/hit_coding.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {

// Walks coded bytes, which must outlive it. It checks each item as it first passes it, and raises
// message 48 for one that is cut short, leads backward or leaves the limits of a position.
//
// A stretch is the current entry together with the successors that follow it in the same item.
class HitCursor {
 public:
  // Stands on the first entry.
  explicit HitCursor(ByteView coded = {})
      : begin_(coded.data()), next_(begin_), end_(begin_ + coded.size()) {
    ReadEntry();
  }

  bool AtEnd() const { return at_end_; }
  int32_t Index() const { return static_cast<int32_t>(index_); }
  Position Current() const { return {components_.data(), last_ + 1}; }
  int Compare(Position position) const { return ComparePositions(Current(), position); }

  uint32_t StretchLength() const { return run_left_ + 1; }

  // How many entries of the stretch lie below `limit`, given that the current one does.
  uint32_t StretchBelow(Position limit) const {
    if (run_left_ == 0 || limit.size() <= last_ ||
        !std::equal(limit.begin(), limit.begin() + last_, components_.begin())) {
      return StretchLength();
    }
    const uint64_t below = uint64_t{limit[last_]} - components_[last_] + (limit.size() > last_ + 1);
    return static_cast<uint32_t>(std::min<uint64_t>(below, StretchLength()));
  }

  bool Skip(uint32_t count) {
    while (count > run_left_) {
      count -= StretchLength();
      if (!SkipStretch()) return false;
    }
    AdvanceInRun(count);
    return true;
  }

  bool SkipBack(uint32_t count);

  // As HitSet's.
  int SkipTo(Position position) {
    while (!at_end_) {
      const int comparison = Compare(position);
      if (comparison >= 0) return comparison;
      Skip(StretchBelow(position));
    }
    return -1;
  }
  int Locate(Position position);

  // The entries up to and including the current one, as a writer would hold them: the bytes that
  // are settled, and the successors that it could still add to.
  struct Head {
    ByteView settled;
    uint32_t successors;
  };
  Head ReadSoFar() const;

 private:
  struct Item {
    HitTag tag;
    uint32_t number;
  };

  void AdvanceInRun(uint32_t count) {
    components_[last_] += count;
    run_left_ -= count;
    index_ += count;
  }

  bool SkipStretch() {
    AdvanceInRun(run_left_);
    return ReadEntry();
  }

  bool ReadEntry() {
    if (next_ == end_) {
      at_end_ = true;
      return false;
    }
    if (*next_ >= HIT_NUMBER_BIAS) {
      AddToLast(ReadNumber());
    } else {
      ReadTaggedEntry();
    }
    ++index_;
    return true;
  }

  // The caller has seen that a byte is left, and that it is no tag.
  uint32_t ReadNumber() {
    if (*next_ & HIT_NUMBER_CONTINUES) return ReadLongNumber();
    return *next_++ - HIT_NUMBER_BIAS;
  }

  void AddToLast(uint32_t delta) {
    if (delta > MAX_HIT_NUMBER - components_[last_]) RaiseDamagedList();
    components_[last_] += delta;
  }

  [[noreturn]] static void RaiseDamagedList();

  uint32_t ReadLongNumber();
  Item ReadItem();
  void ReadTaggedEntry();
  void BeginRun(uint32_t length);
  void MoveToSibling(uint32_t delta);
  void Append(uint32_t component);
  void AppendUpToDeep();
  void Ascend(uint32_t deepest);

  Item ItemBefore(const uint8_t*& place) const;
  uint32_t EntriesReadOfItem() const;
  void UndoItem();
  void RestoreAbandoned();

  const uint8_t* begin_;
  const uint8_t* next_;  // Behind the items of the current entry.
  const uint8_t* end_;
  size_t last_ = 0;        // The index of the current entry's last component.
  int64_t index_ = -1;     // Wide, so that a damaged list cannot overflow it.
  uint32_t run_left_ = 0;  // Successors still to come.
  bool at_end_ = false;
  std::array<uint32_t, MAX_HIT_DEPTH> components_ = {};
};

}  // namespace kestrune::engine
