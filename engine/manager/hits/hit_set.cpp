/*
 * Loads, stores, counts and searches ordered sets of positions. Lookups by index or position move
 * the set's own cursor and leave it where they end, while counting and relation tests read the
 * shared bytes without disturbing it.
 */
#include "engine/manager/hits/hit_set.h"

#include <utility>

#include "engine/manager/hits/flat_hits.h"
#include "engine/manager/hits/hit_set_writer.h"
#include "engine/storage/streams/blob.h"
#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {

static_assert(MAX_HIT_DEPTH == Tumbler::MAX_COMPONENTS);

// `coded_` is declared ahead of `cursor_` and so is filled first; the cursor points into those
// bytes and reads the first entry at once.
HitSet::HitSet(Bytes coded)
    : coded_(std::make_shared<const Bytes>(std::move(coded))), cursor_(*coded_) {}

HitSet::HitSet(Bytes coded, uint32_t count) : HitSet(std::move(coded)) { count_ = count; }

HitSet HitSet::Of(const Tumbler& position) {
  HitSetWriter writer;
  writer.Add(position);
  return writer.Close();
}

HitSet HitSet::OpenForReading(PageStore& store, BlockAddress address) {
  if (address.IsNull()) return {};
  BlobStream stream;
  stream.OpenRead(BlockCategory::HIT_LISTS, store, address);
  return HitSet(stream.ReadRest());
}

BlockAddress HitSet::WriteTo(PageStore& store) const {
  if (Empty()) return {};
  return BlobStream::WriteChain(BlockCategory::HIT_LISTS, store, Coded());
}

uint32_t HitSet::Count() const {
  if (!count_) count_ = CountFlatHits(Coded());
  if (!count_) {
    // A Skip that runs out stays on the last entry: three entries end at index 2, an empty list at
    // -1. A cursor not at its end has met more than MAX_HIT_COUNT entries.
    HitCursor cursor(Coded());
    cursor.Skip(MAX_HIT_COUNT);
    if (!cursor.AtEnd()) RaiseDamaged();
    count_ = cursor.Index() + 1;
  }
  return *count_;
}

HitSet HitSet::Rewound() const {
  HitSet copy = *this;
  copy.Rewind();
  return copy;
}

bool HitSet::Seek(uint32_t index) {
  if (index == 0) Rewind();
  if (AtEnd()) SkipBack(1);  // Only a step back clears the mark, and the last entry may be wanted.
  const int64_t distance = int64_t{index} - Index();
  if (distance < 0) return SkipBack(static_cast<uint32_t>(-distance));
  return Skip(static_cast<uint32_t>(std::min<int64_t>(distance, UINT32_MAX))) && !AtEnd();
}

std::optional<Tumbler> HitSet::Next() {
  if (AtEnd()) return std::nullopt;
  std::optional<Tumbler> position = Current();
  Skip(1);
  return position;
}

std::optional<Tumbler> HitSet::GetEntry(uint32_t index) {
  if (!Seek(index)) return std::nullopt;
  return Current();
}

HitSet::Place HitSet::Find(const Tumbler& position) {
  const int comparison = Locate(position);
  return {comparison, static_cast<uint32_t>(Index())};
}

uint32_t HitSet::CountBetween(const Tumbler& from, const Tumbler& to) {
  if (Locate(from) < 0) return 0;
  const int32_t first = Index();
  // A failed SkipTo stays on the last entry, which then counts too. In {2, 4, 6}, both 3 to 5 and
  // 3 to 9 lead from index 1 to 2, but give 1 and 2.
  const bool takes_last = SkipTo(to) < 0;
  return Index() - first + takes_last;
}

// An empty `other` passes HOLDS_ALL and fails SHARES_AN_ENTRY.
bool HitSet::TestRelation(const HitSet& other, Relation relation) const {
  return relation == Relation::HOLDS_ALL ? Combine(protocol::QN_NOT, other, *this).Empty()
                                         : !Combine(protocol::QN_AND, *this, other).Empty();
}

}  // namespace kestrune::engine
