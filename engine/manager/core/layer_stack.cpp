#include "engine/manager/core/layer_stack.h"

namespace kestrune::engine {
namespace {

// Ends a walk at the first match beyond the one that was taken before.
class NextMatch final : public KeyMatcher {
 public:
  NextMatch(KeyMatcher& matcher, bool forward, StoredForm form)
      : matcher_(matcher), forward_(forward), form_(form) {}

  KeyMatch Compare(IndexRecord& entry) override {
    if (!taken_.empty()) {
      const int order = entry.Compare(taken_);
      if (forward_ ? order <= 0 : order >= 0) return KeyMatch::SKIP;
    }
    return matcher_.Compare(entry);
  }

  bool OnMatch(IndexRecord& entry, int32_t) override {
    taken_ = entry.Pack(form_);
    found_ = true;
    return true;
  }

  // Whether the last walk ended at a match, which its entry then holds.
  bool Take() { return std::exchange(found_, false); }

 private:
  KeyMatcher& matcher_;
  const bool forward_;
  const StoredForm form_;
  Bytes taken_;
  bool found_ = false;
};

}  // namespace

bool LayerStack::FindEntryFrom(uint16_t layer, IndexRecord& entry) const {
  for (int index = layer; index >= 0; --index) {
    if (!layers_[index]) continue;
    entry.layer = static_cast<uint16_t>(index);
    if (entry.Find(*layers_[index])) return !IsDeletionMarker(entry.flags);
  }
  return false;
}

bool LayerStack::FindEntryPart(IndexRecord& entry, uint16_t change_bit) const {
  for (bool found = FindEntry(entry); found; found = IsLiveBelow(entry.layer, entry)) {
    if (SetsPart(entry, change_bit)) return true;
  }
  return false;
}

bool LayerStack::IsLiveBelow(uint16_t layer, IndexRecord& entry) const {
  return layer != BASE_LAYER && FindEntryFrom(layer - 1, entry);
}

int LayerStack::OpenCursors(LayeredCursor& cursor, IndexRecord& entry, SeekMode mode) const {
  int order = -1;
  cursor.layer_count_ = 0;
  for (int index = top_index_; index >= 0; --index) {
    PageStore* store = layers_[index];
    const uint32_t root = store ? entry.GetRoot(*store) : 0;
    if (root == 0) continue;
    entry.layer = static_cast<uint16_t>(index);
    BTreeCursor* upper = cursor.Top();
    order = upper ? cursor.lower_[cursor.layer_count_ - 1].Open(*upper, *store, root, mode, entry)
                  : cursor.highest_.Seek(*store, root, mode, entry);
    ++cursor.layer_count_;
  }
  return order;
}

void LayerStack::SeekLayers(LayeredCursor& cursor, IndexRecord& entry, SeekMode mode) const {
  OpenCursors(cursor, entry, mode);
  BTreeCursor* top = cursor.Top();
  if (top && !top->IsLive() && !top->NextLive()) top->PrevLive();
}

bool LayerStack::SeekForward(LayeredCursor& cursor, IndexRecord& entry) const {
  if (OpenCursors(cursor, entry, SeekMode::KEY) < 0) return false;
  return cursor.Top()->IsLive() || cursor.Top()->NextLive();
}

int16_t LayerStack::SeekAndStep(IndexRecord& entry, KeyMatcher& matcher, int16_t steps,
                                bool forward, SeekMode mode) const {
  LayeredCursor cursor;
  SeekLayers(cursor, entry, mode);
  int32_t left = steps;
  if (cursor.Top() && cursor.Top()->IsLive()) cursor.Top()->Move(left, forward, matcher);
  return static_cast<int16_t>(left);
}

int16_t LayerStack::Enumerate(IndexRecord& entry, KeyMatcher& matcher, int16_t steps, bool forward,
                              SeekMode mode) const {
  NextMatch next(matcher, forward, TopStore().Form());
  const int16_t left = SeekAndStep(entry, next, steps, forward, mode);
  for (int32_t index = steps; next.Take() && !matcher.OnMatch(entry, index);) {
    SeekAndStep(entry, next, 0, forward);
    index += forward ? 1 : -1;
  }
  return left;
}

void LayerStack::WriteEntry(IndexRecord& entry) {
  bool known = false;
  for (uint16_t index = 0; index <= top_index_ && !known; ++index) {
    entry.layer = index;
    known = layers_[index] && entry.Exists(*layers_[index]);
  }
  entry.layer = top_index_;
  entry.flags = ENTRY_WRITTEN;
  if (known) {
    // Looking at the older versions loads them over the new one.
    const Bytes packed = entry.Pack(TopStore().Form());
    const bool hides = RemoveFromLayer(top_index_, entry);
    entry.Unpack(packed, TopStore().Form());
    if (hides) entry.flags |= ENTRY_HIDES;
  }
  entry.Insert(TopStore());
}

bool LayerStack::TakeForChange(IndexRecord& entry) const {
  if (!FindEntry(entry)) return false;
  if (entry.layer != top_index_) {
    entry.ForgetBlocks();
    entry.layer = top_index_;
    entry.flags = 0;
  }
  return true;
}

bool LayerStack::RemoveFromLayer(uint16_t layer, IndexRecord& entry, BTree::Trail* trail) {
  PageStore& store = *layers_[layer];
  entry.layer = layer;
  if (entry.Find(store, trail)) {
    entry.Delete(store, trail);
    entry.FreeBlocks(store);
    if (trail) *trail = {};  // The tree has changed.
  }
  const bool held_below = IsLiveBelow(layer, entry);
  entry.ForgetBlocks();
  entry.layer = layer;
  return held_below;
}

void LayerStack::InsertMarker(uint16_t layer, IndexRecord& entry) {
  entry.layer = layer;
  entry.flags = ENTRY_HIDES;
  entry.Insert(*layers_[layer]);
}

void LayerStack::FlushEntry(IndexRecord& entry, IndexRecord& source, Orphans orphans) {
  const auto copy_source = [&] {
    entry.layer = writable_index_;
    entry.CopyAll(source);
  };
  copy_source();

  // Two connections may each bring a term into being, and the positions of both must stay.
  const bool adds_up = orphans == Orphans::KEEP && !(source.flags & ENTRY_HIDES);
  if (adds_up || !(source.flags & (ENTRY_WRITTEN | ENTRY_HIDES))) {
    if (adds_up || FindEntryFrom(writable_index_, entry)) {
      entry.layer = writable_index_;
      entry.Replace(WritableStore(), TopStore(), source);
    }
    return;
  }

  BTree::Trail trail;
  const bool hides = RemoveFromLayer(writable_index_, entry, &trail);
  copy_source();
  if (IsDeletionMarker(source.flags)) {
    if (hides) InsertMarker(writable_index_, entry);
    return;
  }
  entry.Merge(WritableStore(), TopStore(), source);  // Brings the chains over, and only them.
  entry.flags = (source.flags & ~ENTRY_HIDES) | (hides ? ENTRY_HIDES : 0);
  entry.Insert(WritableStore(), &trail);
}

}  // namespace kestrune::engine
