// The two stored lists by which a layer changes the hits of the layers below it: the positions
// that it adds, and those that it removes. No position is in both.
#pragma once

#include "engine/manager/hits/hit_set.h"

namespace kestrune::engine {

// Frees the list at `address` and stores `set` in its place. An empty list is a null address.
void ReplaceHitList(PageStore& store, BlockAddress& address, const HitSet& set);

// Takes the positions out of the list `removed` where they are in it, and puts the others into
// the list `added`. To remove positions, exchange the two lists.
void ApplySetToHitLists(PageStore& store, const HitSet& set, BlockAddress& added,
                        BlockAddress& removed);
void AddPositionToHitLists(PageStore& store, const Tumbler& position, BlockAddress& added,
                           BlockAddress& removed);

}  // namespace kestrune::engine
