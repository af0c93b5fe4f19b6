/*
 * Merges this cursor's own tree with the cursor above it by keeping both sides positioned and
 * picking the nearer key in the direction of travel. Open places both sides, Step moves them, and
 * both end in ChooseSide, whose two flags decide which side answers Record, Key and Layer. The
 * upper side is asked first, which hides an equal key below it.
 */
#include "engine/storage/index/merging_cursor.h"

namespace kestrune::engine {

int MergingCursor::Open(BTreeCursor& upper, PageStore& store, uint32_t root, SeekMode mode,
                        IndexRecord& record) {
  upper_ = &upper;
  forward_ = mode != SeekMode::LAST;
  const int own_result = Seek(store, root, mode, record);

  // A side that has only smaller keys belongs past its end.
  if (own_result < 0) BTreeCursor::Next();
  if (upper.seek_result_ < 0) upper.Next();

  if (ChooseSide()) {
    seek_result_ = upper_is_current_ ? upper.seek_result_ : own_result;
  } else {
    // Neither side has an entry here. Seeking 9 among the keys 3 and 5 leaves both past their
    // ends; the step back makes 5 current and the result -1. Two empty sides give 0.
    seek_result_ = Prev() ? -1 : 0;
  }
  return seek_result_;
}

IndexRecord* MergingCursor::Record(size_t fields) {
  if (upper_is_current_) return upper_->Record(fields);
  return own_is_current_ ? BTreeCursor::Record(fields) : nullptr;
}

ByteView MergingCursor::Key() const {
  if (upper_is_current_) return upper_->Key();
  return own_is_current_ ? BTreeCursor::Key() : ByteView{};
}

uint16_t MergingCursor::Layer() const { return upper_is_current_ ? upper_->Layer() : layer_; }

std::optional<int> MergingCursor::StepToward(const TypedRecord& record) {
  for (int steps = 0; steps < MOST_STEPS && NextLive(); ++steps) {
    if (const int order = record.Compare(Key()); order <= 0) return order;
  }
  return std::nullopt;
}

bool MergingCursor::Step(bool forward) {
  // After a turn both sides lie at or behind the current key, and one step takes each past it.
  const bool turning = std::exchange(forward_, forward) != forward;
  // Equal keys make both sides current, so both step and the hidden entry is not met later.
  if (turning || own_is_current_) walker_.Step(forward);
  if (turning || upper_is_current_) forward ? upper_->Next() : upper_->Prev();
  return ChooseSide();
}

bool MergingCursor::ChooseSide() {
  const ByteView own = BTreeCursor::Key();
  const ByteView upper = upper_->Key();
  own_is_current_ = !own.empty();
  upper_is_current_ = !upper.empty();
  if (own_is_current_ && upper_is_current_) {
    const int order = record_->CompareSeparator(own, upper);
    // With 5 on its own side and 7 above, its own is current going forward and the upper going
    // backward; equal keys set both flags.
    own_is_current_ = forward_ ? order <= 0 : order >= 0;
    upper_is_current_ = forward_ ? order >= 0 : order <= 0;
  }
  return !AtEnd();
}

}  // namespace kestrune::engine
