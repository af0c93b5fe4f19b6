#pragma once

#include "engine/storage/index/btree_cursor.h"

namespace kestrune::engine {

// Reads its own layer's tree and the cursor of the layers above as one sequence. Of two entries
// with the same key only the upper is seen. A chain of these reads all layers.
class MergingCursor final : public BTreeCursor {
 public:
  // `upper` has just been positioned with the same mode and key, and must outlive this cursor.
  // The other arguments and the result are those of Seek, for the merged sequence.
  int Open(BTreeCursor& upper, PageStore& store, uint32_t root, SeekMode mode, IndexRecord& record);

  using BTreeCursor::Record;
  IndexRecord* Record(size_t fields) override;
  ByteView Key() const override;
  uint16_t Layer() const override;
  bool Next() override { return Step(true); }
  bool Prev() override { return Step(false); }
  bool AtEnd() const override { return !own_is_current_ && !upper_is_current_; }
  std::optional<int> StepToward(const TypedRecord& record) override;

  // The entries that StepToward passes, comparing each, before a seek would be cheaper.
  static constexpr int MOST_STEPS = 16;

 private:
  bool Step(bool forward);
  bool ChooseSide();

  // Moving forward, each side stands on its first entry at or after the current key; moving
  // backward, on its last at or before it. Both are current when their keys are equal.
  BTreeCursor* upper_ = nullptr;
  bool forward_ = true;
  bool own_is_current_ = false;
  bool upper_is_current_ = false;
};

}  // namespace kestrune::engine
