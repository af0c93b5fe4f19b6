#pragma once

#include <optional>

#include "engine/storage/index/btree.h"
#include "engine/storage/index/btree_pages.h"
#include "engine/storage/pages/damage.h"

namespace kestrune::engine {

// A place among the entries of a B+tree that moves along the chain of leaves: what scans and
// cursors have in common. It may also stand just before the first entry or just past the last.
class LeafWalker {
 public:
  // Stands on the first entry, the last, or the first at or after the record's key. Returns 0 for
  // the key itself, 1 for a later entry, and -1 when it stands past the last.
  int Seek(PageStore& store, uint32_t root, SeekMode mode, const TypedRecord& record);

  bool IsOnEntry() const { return leaf_ && index_ >= 0 && index_ < count_; }

  // The packed entry. It needs IsOnEntry().
  ByteSpan Entry() const {
    if (entry_.empty()) entry_ = LeafPage(leaf_.Data()).Entry(index_);
    return entry_;
  }

  // Makes the current leaf writable.
  void PinForWriting();

  // False when the step leaves the entries.
  bool Step(bool forward);

  // Moves forward onto the first entry after this one that does not sort before the record's key,
  // for one who seeks keys in order. It searches this leaf and the next, and no further: a key
  // beyond them is found sooner from the root. Answers the order of the key against the entry: 0
  // on it, negative before it. Nothing when the key lies further on, or past the last entry; the
  // walker has then moved forward, short of the key. It needs IsOnEntry().
  std::optional<int> SearchForward(const TypedRecord& record);

  // Steps backward when `steps` is negative, and stops on the entry at an end of the tree. Returns
  // the number of steps taken.
  int32_t Advance(int32_t steps);

 private:
  bool HopTo(uint32_t number, bool forward);
  void Hold(PinnedPage leaf, int index);
  void MoveTo(int index) {
    index_ = index;
    entry_ = {};
  }

  // A cursor asks for the entry where it stands several times, and steps over many entries of one
  // leaf: so the leaf's count is read when the leaf is pinned, and the entry when it is first
  // asked.
  PageStore* store_ = nullptr;
  PinnedPage leaf_;
  int count_ = 0;
  int index_ = -1;
  mutable ByteSpan entry_;  // Empty until it is asked for: no entry is empty.
  bool last_hop_forward_ = true;
  LoopGuard loop_guard_;
};

}  // namespace kestrune::engine
