// The operations of HitSet that make a new set.
#include <algorithm>
#include <queue>
#include <utility>

#include "engine/manager/hits/flat_hits.h"
#include "engine/manager/hits/hit_set.h"
#include "engine/manager/hits/hit_set_writer.h"
#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {
namespace {

using protocol::QueryNodeType;

constexpr uint32_t END_MARK[] = {MAX_HIT_NUMBER};
constexpr uint32_t BEYOND_ALL[] = {UINT32_MAX};

// A few damaged bytes can claim a run of billions, and a range set spells out each of its starts.
constexpr uint32_t MAX_RANGES = 1 << 24;

// Which entries of two sets a merge writes.
struct Keep {
  bool only_a;
  bool only_b;
  bool both;
  QueryNodeType op;
};
constexpr Keep INTERSECTION = {false, false, true, protocol::QN_AND};
constexpr Keep UNION = {true, true, true, protocol::QN_OR};
constexpr Keep SYMMETRIC_DIFFERENCE = {true, true, false, protocol::QN_XOR};
constexpr Keep DIFFERENCE = {true, false, false, protocol::QN_NOT};

bool IsBelow(const HitCursor& cursor, Position limit) {
  return !cursor.AtEnd() && cursor.Compare(limit) < 0;
}

// Steps over `count` entries of the cursor's stretch.
void Pass(HitCursor& cursor, uint32_t count, bool keep, HitSetWriter& out) {
  if (keep) out.AppendRun(cursor.Current(), count);
  cursor.Skip(count);
}

void CopyBelow(HitCursor& cursor, Position limit, HitSetWriter& out) {
  while (IsBelow(cursor, limit)) Pass(cursor, cursor.StretchBelow(limit), true, out);
}

// Takes the next entries that are in one set alone, or in both. Neither cursor is at its end.
template <Keep KEEP>
void MergeStep(HitCursor& a, HitCursor& b, uint32_t most, HitSetWriter& out) {
  const int comparison = a.Compare(b.Current());
  if (comparison < 0) {
    Pass(a, std::min(most, a.StretchBelow(b.Current())), KEEP.only_a, out);
  } else if (comparison > 0) {
    Pass(b, std::min(most, b.StretchBelow(a.Current())), KEEP.only_b, out);
  } else {
    const uint32_t shared = std::min({most, a.StretchLength(), b.StretchLength()});
    Pass(a, shared, KEEP.both, out);
    b.Skip(shared);
  }
}

// A writer that holds the entries of `cursor` below `limit`, which are passed but not coded again:
// adding to the end of a long list costs one reading of it.
HitSetWriter TakeOverBelow(HitCursor& cursor, Position limit) {
  if (cursor.SkipTo(limit) < 0) return HitSetWriter(cursor);
  HitCursor last_below = cursor;
  last_below.SkipBack(1);
  return HitSetWriter(last_below);
}

template <Keep KEEP>
HitSet Merge(const HitSet& set_a, const HitSet& set_b) {
  if (set_b.Empty()) return KEEP.only_a ? set_a.Rewound() : HitSet();
  if (set_a.Empty()) return KEEP.only_b ? set_b.Rewound() : HitSet();

  if (KEEP.op != protocol::QN_XOR) {
    if (const auto flat = CombineFlatHits(KEEP.op, set_a, set_b)) return *flat;
  }

  HitCursor a(set_a.Coded());
  HitCursor b(set_b.Coded());
  HitSetWriter out = KEEP.only_a ? TakeOverBelow(a, b.Current()) : HitSetWriter();
  while (!a.AtEnd() && !b.AtEnd()) MergeStep<KEEP>(a, b, UINT32_MAX, out);
  if (KEEP.only_a) CopyBelow(a, BEYOND_ALL, out);
  if (KEEP.only_b) CopyBelow(b, BEYOND_ALL, out);
  return out.Close();
}

void UniteBelow(HitCursor& a, HitCursor& b, Position limit, HitSetWriter& out) {
  while (IsBelow(a, limit) && IsBelow(b, limit)) {
    const HitCursor& lower = a.Compare(b.Current()) <= 0 ? a : b;
    MergeStep<UNION>(a, b, lower.StretchBelow(limit), out);
  }
  CopyBelow(a, limit, out);
  CopyBelow(b, limit, out);
}

// The pairs of a range set.
class RangeCursor {
 public:
  explicit RangeCursor(const HitSet& ranges) : start_(ranges.Coded()), end_(start_) {
    end_.Skip(1);
  }

  // Passes over the ranges that end before `position`.
  RangeCursor(const HitCursor& ranges, Position position) : start_(ranges) {
    start_.Locate(position);
    if (start_.Index() % 2 == 1) start_.SkipBack(1);
    end_ = start_;
    end_.Skip(1);
  }

  bool AtEnd() const { return end_.AtEnd(); }
  Position Start() const { return start_.Current(); }
  Position End() const { return end_.Current(); }

  void Next() {
    start_.Skip(2);
    end_.Skip(2);
  }

  // Moves `hits` into this range, if it has an entry there.
  bool Holds(HitCursor& hits) const {
    hits.SkipTo(Start());
    return IsBelow(hits, End());
  }

 private:
  HitCursor start_;
  HitCursor end_;
};

HitSet StartsOfRangesHolding(RangeCursor range, HitCursor hits, Position limit) {
  HitSetWriter out;
  for (; !range.AtEnd() && IsBelow(hits, limit); range.Next()) {
    if (range.Holds(hits) && IsBelow(hits, limit)) out.Add(range.Start());
  }
  return out.Close();
}

bool IsWantedInScope(QueryNodeType op, bool has_a, bool has_b) {
  switch (op) {
    case protocol::QN_SCOPED_AND: return has_a && has_b;
    case protocol::QN_SCOPED_OR: return has_a || has_b;
    case protocol::QN_SCOPED_XOR: return has_a != has_b;
    default: return false;
  }
}

}  // namespace

HitSet HitSet::CopyRange(const HitSet& source, uint32_t first, uint32_t last) {
  HitSetWriter out;
  HitCursor cursor(source.Coded());
  cursor.Skip(first);
  for (int64_t wanted = int64_t{last} - first + 1; wanted > 0 && !cursor.AtEnd();) {
    const auto count = static_cast<uint32_t>(std::min<int64_t>(wanted, cursor.StretchLength()));
    Pass(cursor, count, true, out);
    wanted -= count;
  }
  return out.Close();
}

HitSet HitSet::CopyBetween(const HitSet& source, const Tumbler& from, const Tumbler& to) {
  HitSetWriter out;
  HitCursor cursor = source.cursor_;
  cursor.Locate(from.Components());
  CopyBelow(cursor, to.Components(), out);
  return out.Close();
}

HitSet HitSet::Combine(QueryNodeType op, const HitSet& a, const HitSet& b) {
  switch (op) {
    case protocol::QN_AND: return Merge<INTERSECTION>(a, b);
    case protocol::QN_OR: return Merge<UNION>(a, b);
    case protocol::QN_XOR: return Merge<SYMMETRIC_DIFFERENCE>(a, b);
    case protocol::QN_NOT: return Merge<DIFFERENCE>(a, b);
    default: return {};
  }
}

HitSet HitSet::CombineWithPosition(QueryNodeType op, const HitSet& a, const Tumbler& position) {
  return Combine(op, a, Of(position));
}

// Hits are mostly added beyond the end of a list, as records are to an infobase.
HitSet HitSet::ApplyChanges(const HitSet& base, const HitSet& added, const HitSet& removed) {
  HitSet kept = Merge<DIFFERENCE>(base, removed);
  if (kept.Empty() || added.Empty()) return Merge<UNION>(kept, added);
  if (auto appended = AppendFlatHits(kept.Coded(), added.Coded())) return *std::move(appended);
  return Merge<UNION>(kept, added);
}

HitSet HitSet::CombineInScope(QueryNodeType op, const HitSet& set_a, const HitSet& set_b,
                              const HitSet& ranges) {
  HitSetWriter out;
  HitCursor a(set_a.Coded());
  HitCursor b(set_b.Coded());
  for (RangeCursor range(ranges); !range.AtEnd() && !(a.AtEnd() && b.AtEnd()); range.Next()) {
    if (IsWantedInScope(op, range.Holds(a), range.Holds(b))) UniteBelow(a, b, range.End(), out);
  }
  return out.Close();
}

HitSet HitSet::RestrictToRanges(const HitSet& a, const HitSet& ranges) {
  return CombineInScope(protocol::QN_SCOPED_OR, a, {}, ranges);
}

HitSet HitSet::CombineLevelRanges(const HitSet& starts, const HitSet& bounds) {
  if (starts.Count() > MAX_RANGES) RaiseDamaged();
  HitSetWriter out;
  HitCursor start(starts.Coded());
  HitCursor bound(bounds.Coded());
  while (IsBelow(start, END_MARK)) {
    out.Add(start.Current());
    while (bound.SkipTo(start.Current()) == 0) bound.Skip(1);
    const Position end = bound.AtEnd() ? Position(END_MARK) : bound.Current();
    out.Add(end);
    start.SkipTo(end);  // A start that is no bound may lie within the range just written.
  }
  return out.Close();
}

HitSet HitSet::StartsOfRangesWithHits(const HitSet& ranges, const HitSet& hits) {
  return StartsOfRangesHolding(RangeCursor(ranges), HitCursor(hits.Coded()), BEYOND_ALL);
}

HitSet HitSet::StartsOfRangesWithHitsBetween(const HitSet& ranges, const HitSet& hits,
                                             const Tumbler& from, const Tumbler& to) {
  HitCursor cursor = hits.cursor_;
  cursor.Locate(from.Components());
  return StartsOfRangesHolding(RangeCursor(ranges.cursor_, from.Components()), cursor,
                               to.Components());
}

HitSet UnionHitSets(const HitSet& a, const HitSet& b) { return Merge<UNION>(a, b); }

// Always uniting the two shortest sets reads each long one only a few times.
HitSet UnionHitSets(std::vector<HitSet> sets) {
  if (sets.empty()) return {};
  const auto longer = [](const HitSet* a, const HitSet* b) {
    return a->Coded().size() > b->Coded().size();
  };
  std::priority_queue<HitSet*, std::vector<HitSet*>, decltype(longer)> queue;
  for (HitSet& set : sets) queue.push(&set);
  while (queue.size() > 1) {
    const HitSet shortest = std::exchange(*queue.top(), {});
    queue.pop();
    HitSet* next = queue.top();
    queue.pop();
    *next = Merge<UNION>(*next, shortest);
    queue.push(next);
  }
  return queue.top()->Rewound();
}

}  // namespace kestrune::engine
