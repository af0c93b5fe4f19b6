// Changes to hit lists that wait to be written. A stored list is rewritten whole for any change,
// so the changes of many records are gathered here and each list is then written once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/manager/content/text_numbers.h"
#include "engine/manager/model/entry_hit_lists.h"

namespace kestrune::engine {

// Names an index entry that has hit lists.
struct IndexKey {
  enum Kind : uint8_t { LEVEL, ITEM, WORD, LONG_VALUE, NUMBER_VALUE };

  Kind kind;
  uint32_t id;                  // Of the level or the item.
  std::string_view value = {};  // A word's key, or the bytes of an int32_t or a double.
};

// A log of changes, with nested levels like those of the store that it is written to. Changes that
// were written within a level that is then aborted are pending again.
class PendingHits {
 public:
  // Stands for an IndexKey until a level ends or the changes are marked as written.
  using KeyNumber = uint32_t;
  KeyNumber NumberOf(const IndexKey& key);

  void Change(std::span<const KeyNumber> keys, const Tumbler& position, HitChange change);

  bool Empty() const { return written_ == log_.size(); }
  bool IsLarge() const { return log_.size() - written_ >= LARGE_LOG; }

  // Reports the net changes of each entry: the last change to a position counts.
  using Visitor =
      std::function<void(const IndexKey& key, const HitSet& added, const HitSet& removed)>;
  void ForEach(const Visitor& visit) const;
  void MarkWritten();

  // As in an in-memory store, everything goes when the outermost level ends.
  void BeginLevel();
  void CommitLevel();
  void AbortLevel();

 private:
  static constexpr size_t LARGE_LOG = size_t{1} << 21;
  // A report sorts the edits of a run of keys at a time, and reads the log once for each run: runs
  // of an eighth of the log, so that the sorting holds a sixteenth as much as the log or less, and
  // of at least so many edits, a quarter of a megabyte.
  static constexpr size_t RUNS = 8;
  static constexpr size_t MIN_RUN_EDITS = size_t{1} << 16;

  struct Edit {
    uint32_t position : 31;  // An index into `positions_`.
    uint32_t adds : 1;
  };
  // A key of the log; the first key of each change is marked, and its edit is the next of `edits_`.
  static constexpr uint32_t FIRST_OF_CHANGE = uint32_t{1} << 31;

  // The log as it was when a level began.
  struct Level {
    size_t size;
    size_t written;
    size_t edits;
    size_t written_edits;
  };

  size_t PlaceOf(const Tumbler& position);
  Position PositionOf(Edit edit) const;
  void Report(KeyNumber key, std::span<Edit> edits, const Visitor& visit) const;
  void DropWritten();

  // A change of many keys costs four bytes a key: each key once, and its edit once.
  std::deque<uint32_t> log_;
  std::deque<Edit> edits_;
  size_t written_ = 0;  // So many keys at the front are kept only for an abort, and so many edits.
  size_t written_edits_ = 0;
  std::vector<Level> levels_;

  std::vector<uint32_t> positions_;  // Each is its component count and its components.
  TextNumbers packed_keys_;
};

}  // namespace kestrune::engine
