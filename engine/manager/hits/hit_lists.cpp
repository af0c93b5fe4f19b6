/*
 * Applies changes by reading whole lists into memory, combining them there and storing each result
 * in place of the old chain. With `removed` {5, 9} and a set {5, 7}, `removed` becomes {9} and
 * just 7 goes to `added`.
 */
#include "engine/manager/hits/hit_lists.h"

#include "engine/storage/streams/blob.h"
#include "engine/storage/streams/virtual_blocks.h"

namespace kestrune::engine {

void ReplaceHitList(PageStore& store, BlockAddress& address, const HitSet& set) {
  if (set.Empty())
    return FreeBlockChain(store, std::exchange(address, {}), BlockCategory::HIT_LISTS);
  address = BlobStream::ReplaceChain(BlockCategory::HIT_LISTS, store, address, set.Coded());
}

void ApplySetToHitLists(PageStore& store, const HitSet& set, BlockAddress& added,
                        BlockAddress& removed) {
  if (set.Empty()) return;
  const HitSet old_removed = HitSet::OpenForReading(store, removed);
  if (old_removed.TestRelation(set, HitSet::Relation::SHARES_AN_ENTRY)) {
    ReplaceHitList(store, removed, HitSet::Combine(protocol::QN_NOT, old_removed, set));
  }
  // `old_removed` holds its own bytes, so it still shows the list as it was before the replacement
  // above.
  const HitSet rest = HitSet::Combine(protocol::QN_NOT, set, old_removed);
  if (rest.Empty()) return;
  ReplaceHitList(store, added, UnionHitSets(HitSet::OpenForReading(store, added), rest));
}

void AddPositionToHitLists(PageStore& store, const Tumbler& position, BlockAddress& added,
                           BlockAddress& removed) {
  ApplySetToHitLists(store, HitSet::Of(position), added, removed);
}

}  // namespace kestrune::engine
