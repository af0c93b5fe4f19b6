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
  virtual IndexRecord* Record();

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

  // Steps forward from an entry over the live entries that sort before the key of `record`, at
  // most `most` of them, for one who seeks keys in order. Answers the order of the key against the
  // entry where it stops: 0 on it, negative before it. Nothing when the entry where it starts sorts
  // after the key, when the steps run out first, or when the entries end.
  virtual std::optional<int> StepToward(const TypedRecord& record, int most);

  // Steps over `count` matching live entries, backward when it is negative, and leaves in `count`
  // the steps that could not be taken. If there are none, reports the matches from there on,
  // `forward` or backward, until the matcher ends the walk or the range ends. A match's index is
  // its distance in matches from the start.
  void Move(int32_t& count, bool forward, KeyMatcher& matcher);

 protected:
  // The walk of StepToward, over the cursor's own steps and entries or those of merged layers.
  template <typename Step, typename Entry>
  static std::optional<int> WalkToward(const TypedRecord& record, int most, Step step,
                                       Entry entry) {
    int order = record.Compare(entry());
    if (order < 0) return std::nullopt;
    for (int steps = 0; order > 0; ++steps) {
      if (steps == most || !step()) return std::nullopt;
      order = record.Compare(entry());
    }
    return order;
  }

 private:
  friend class MergingCursor;

  // NextLive over this tree's own entries. A scan takes this step for every entry that it passes,
  // so it asks no layer above.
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
