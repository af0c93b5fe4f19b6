#pragma once

#include "engine/storage/index/btree.h"
#include "engine/storage/pages/damage.h"

namespace kestrune::engine {

// A place among the entries of a B+tree that moves along the chain of leaves: what scans and
// cursors have in common. It may also stand just before the first entry or just past the last.
class LeafWalker {
 public:
  // Stands on the first entry, the last, or the first at or after the record's key. Returns 0 for
  // the key itself, 1 for a later entry, and -1 when it stands past the last.
  int Seek(PageStore& store, uint32_t root, SeekMode mode, const TypedRecord& record);

  bool IsOnEntry() const;

  // The packed entry. It needs IsOnEntry().
  ByteSpan Entry() const;

  // Makes the current leaf writable.
  void PinForWriting();

  // False when the step leaves the entries.
  bool Step(bool forward);

  // Steps backward when `steps` is negative, and stops on the entry at an end of the tree. Returns
  // the number of steps taken.
  int32_t Advance(int32_t steps);

 private:
  bool HopTo(uint32_t number, bool forward);

  PageStore* store_ = nullptr;
  PinnedPage leaf_;
  int index_ = -1;
  bool last_hop_forward_ = true;
  LoopGuard loop_guard_;
};

}  // namespace kestrune::engine
