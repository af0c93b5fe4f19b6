// An ordered set of record positions, with a cursor that reads it in both directions.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/manager/hits/hit_cursor.h"
#include "engine/protocol/query_node.h"
#include "engine/storage/index/tumbler.h"
#include "engine/storage/pages/page_store.h"
#include "engine/storage/streams/block_address.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {

// A set is a value. It holds its entries in their stored coding (hit_coding.h), which never changes
// once written, so a copy is cheap: it shares the bytes and has a cursor of its own. It refers to
// no store, and outlives any commit or rollback. HitSetWriter makes new sets.
//
// A range set holds pairs: entry 2k starts a range, and entry 2k + 1 is the first position behind
// it. Only there may an entry repeat, where a range begins at the end of the one before.
//
// Comparisons answer -1, 0 or 1. Whatever reads entries raises message 48 when they are damaged.
class HitSet {
 public:
  // The empty set.
  HitSet() = default;

  // There is no move: it would leave a cursor behind on bytes that it no longer holds.
  HitSet(const HitSet&) = default;
  HitSet& operator=(const HitSet&) = default;

  static HitSet Of(const Tumbler& position);

  // The list stored at `address`, or the empty set for a null address.
  static HitSet OpenForReading(PageStore& store, BlockAddress address);

  // Stores the set as a new chain, which the caller owns. The empty set gives the null address.
  BlockAddress WriteTo(PageStore& store) const;

  // The position that sorts after every record.
  static Tumbler EndMark() { return {MAX_HIT_NUMBER}; }

  // The set that `coded` spells out. Its entries are checked as they are read.
  explicit HitSet(Bytes coded);

  ByteView Coded() const { return coded_ ? ByteView(*coded_) : ByteView(); }
  bool Empty() const { return Coded().empty(); }
  uint32_t Count() const;

  // A new set's cursor stands on its first entry. A step forward from the last entry fails and
  // sets AtEnd, leaving Current and Index as they were. Before the first entry lies the starting
  // point: position 0, index -1.
  bool AtEnd() const { return cursor_.AtEnd(); }
  int32_t Index() const { return cursor_.Index(); }
  Tumbler Current() const { return Tumbler(cursor_.Current()); }
  int CompareCurrent(const Tumbler& position) const {
    return cursor_.Compare(position.Components());
  }

  void Rewind() { cursor_ = HitCursor(Coded()); }
  HitSet Rewound() const;
  bool Skip(uint32_t count) { return cursor_.Skip(count); }
  bool SkipBack(uint32_t count) { return cursor_.SkipBack(count); }
  bool Seek(uint32_t index);

  // The current entry, stepping past it: `while (auto position = set.Next()) ...`.
  std::optional<Tumbler> Next();
  std::optional<Tumbler> GetEntry(uint32_t index);

  // These move to the first entry not below `position`, SkipTo only forward, and compare that entry
  // with it: 0 found, 1 a greater entry was reached, -1 every entry is smaller.
  int SkipTo(const Tumbler& position) { return cursor_.SkipTo(position.Components()); }
  int Locate(const Tumbler& position) { return cursor_.Locate(position.Components()); }
  bool Contains(const Tumbler& position) { return Locate(position) == 0; }

  struct Place {
    int comparison;
    uint32_t index;  // Of the entry reached; all ones in the empty set.
  };
  Place Find(const Tumbler& position);

  // The number of entries not below `from` and below `to`.
  uint32_t CountBetween(const Tumbler& from, const Tumbler& to);

  enum class Relation { SHARES_AN_ENTRY, HOLDS_ALL };
  bool TestRelation(const HitSet& other, Relation relation) const;

  // The set algebra. Each operation is one pass over its operands, wherever their cursors stand,
  // and takes runs of successors whole.

  // The entries with the indexes `first` through `last`.
  static HitSet CopyRange(const HitSet& source, uint32_t first, uint32_t last);
  // The same for `count` entries, or as many as there are.
  HitSet Slice(uint32_t first, uint32_t count) const {
    if (count == 0) return {};
    return CopyRange(*this, first, first + std::min(count - 1, UINT32_MAX - first));
  }

  // The entries not below `from` and below `to`.
  static HitSet CopyBetween(const HitSet& source, const Tumbler& from, const Tumbler& to);
  // QN_AND, QN_OR, QN_XOR, or QN_NOT for `a` minus `b`. Any other operator gives the empty set.
  static HitSet Combine(protocol::QueryNodeType op, const HitSet& a, const HitSet& b);
  static HitSet CombineWithPosition(protocol::QueryNodeType op, const HitSet& a,
                                    const Tumbler& position);
  // (`base` minus `removed`) united with `added`.
  static HitSet ApplyChanges(const HitSet& base, const HitSet& added, const HitSet& removed);
  // The entries of `a` and `b` in those ranges in which both (QN_SCOPED_AND), either
  // (QN_SCOPED_OR) or just one of them (QN_SCOPED_XOR) has entries.
  static HitSet CombineInScope(protocol::QueryNodeType op, const HitSet& a, const HitSet& b,
                               const HitSet& ranges);
  static HitSet RestrictToRanges(const HitSet& a, const HitSet& ranges);
  // The range set that leads from each of `starts` to the next of `bounds`, or to the end mark.
  static HitSet CombineLevelRanges(const HitSet& starts, const HitSet& bounds);
  static HitSet StartsOfRangesWithHits(const HitSet& ranges, const HitSet& hits);
  static HitSet StartsOfRangesWithHitsBetween(const HitSet& ranges, const HitSet& hits,
                                              const Tumbler& from, const Tumbler& to);

 private:
  friend class HitSetWriter;
  friend std::optional<HitSet> CombineFlatHits(protocol::QueryNodeType op, const HitSet& a,
                                               const HitSet& b);

  HitSet(Bytes coded, uint32_t count);

  std::shared_ptr<const Bytes> coded_;
  mutable std::optional<uint32_t> count_;  // A stored list does not say; it is counted on demand.
  HitCursor cursor_;
};

HitSet UnionHitSets(const HitSet& a, const HitSet& b);
HitSet UnionHitSets(std::vector<HitSet> sets);

}  // namespace kestrune::engine
