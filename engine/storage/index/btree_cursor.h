#pragma once

#include <optional>

#include "engine/storage/index/index_record.h"
#include "engine/storage/index/key_matcher.h"
#include "engine/storage/index/leaf_walker.h"

namespace kestrune::engine {

// Reads one tree in key order, both ways, deletion markers included. It stands on an entry, before
// the first or past the last, and keeps one leaf pinned. The tree must not change under it.
class BTreeCursor : public EngineObject {
 public:
  // `record` gives the key and the layer, and is filled by Record(); it must outlive the cursor,
  // and several cursors may share it. Returns 0 on the key itself (and for FIRST, LAST and an empty
  // tree), a positive value on the first entry after it, and a negative value on the last entry
  // when all sort before it.
  int Seek(PageStore& store, uint32_t root, SeekMode mode, IndexRecord& record);

  // The current entry in the cursor's record, with its layer set; null outside the entries.
  IndexRecord* Record() { return Record(ALL_FIELDS); }
  // The same with only the first `fields` fields read: the others, and the flags, keep what they
  // held.
  virtual IndexRecord* Record(size_t fields);
  static constexpr size_t ALL_FIELDS = SIZE_MAX;

  // The current entry, packed, and its layer. The bytes are empty outside the entries.
  virtual ByteView Key() const;
  virtual uint16_t Layer() const { return layer_; }

  // False when the step leaves the entries. A step the other way comes back onto them.
  virtual bool Next();
  virtual bool Prev();
  virtual bool AtEnd() const;

  // Whether the cursor stands on an entry that is no deletion marker.
  bool IsLive() const;

  // Step until the entry is live. False when there is none.
  bool NextLive();
  bool PrevLive();

  // Moves forward from an entry that sorts before the key of `record` onto the first live entry
  // that does not, for one who seeks keys in order, where that is cheaper than a seek: within this
  // leaf and the next, and within a few entries of merged layers. Answers the order of the key
  // against the entry where it stops: 0 on it, negative before it. Nothing when the key lies
  // further on, or when the entries end; the cursor has then moved forward, short of the key.
  virtual std::optional<int> StepToward(const TypedRecord& record);

  // Steps over `count` matching live entries, backward when it is negative, and leaves in `count`
  // the steps that could not be taken. If there are none, reports the matches from there on,
  // `forward` or backward, until the matcher ends the walk or the range ends. A match's index is
  // its distance in matches from the start.
  void Move(int32_t& count, bool forward, KeyMatcher& matcher);

 private:
  friend class MergingCursor;

  // IsLive and NextLive over this tree's own entries, which ask no layer above. The first needs
  // the walker on an entry.
  bool OwnIsLive() const {
    return layer_ == BASE_LAYER || !IsDeletionMarker(walker_.Entry().back());
  }
  bool OwnNextLive();

  bool StepLive(bool forward) { return forward ? NextLive() : PrevLive(); }
  KeyMatch CompareCurrent(KeyMatcher& matcher);
  void StepOverMatches(int32_t& count, KeyMatcher& matcher);
  void ReportMatches(int32_t index, bool forward, KeyMatcher& matcher);

  LeafWalker walker_;
  IndexRecord* record_ = nullptr;
  uint16_t layer_ = BASE_LAYER;
  StoredForm form_;
  int seek_result_ = 0;
};

}  // namespace kestrune::engine
