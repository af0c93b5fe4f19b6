// Changes to the hit lists of one index entry in one layer.
//
// Adding a position that the layer had removed only takes that removal back, and the other way
// round. So a caller adds only what the layers do not show yet, and removes only what they show;
// VirezuduManager::ChangeEntryHits sees to that.
#pragma once

#include "engine/manager/hits/hit_set.h"
#include "engine/manager/model/change_bits.h"
#include "engine/storage/index/index_record.h"

namespace kestrune::engine {

enum class HitChange { REMOVE, ADD };

// What becomes of an entry that is left without lists. A term is nothing but its hits.
enum class WhenEmpty { KEEP, DROP };

// The hit lists of a record whose class has them.
HitLists& HitListsOf(TypedRecord& entry);

// `entry` gives the key, and its layer is that of `store`; `found` is what `entry.Find(store)` has
// just answered, and `trail`, if there is one, where that Find went. If the store lacks the key,
// the new entry has the plain fields of `entry` and is marked as a change to the hit lists alone.
void ApplyChangesToEntryHitLists(IndexRecord& entry, PageStore& store, bool found,
                                 const HitSet& added, const HitSet& removed, WhenEmpty when_empty,
                                 const BTree::Trail* trail = nullptr);
// The same in the base layer, where the added list is all there is, given what it becomes.
void ReplaceBaseEntryHits(IndexRecord& entry, PageStore& store, bool found, const HitSet& hits,
                          WhenEmpty when_empty, const BTree::Trail* trail = nullptr);
void ApplySetToEntryHitLists(IndexRecord& entry, PageStore& store, const HitSet& set,
                             HitChange change, WhenEmpty when_empty = WhenEmpty::KEEP);
void UpdateEntryHitLists(IndexRecord& entry, PageStore& store, const Tumbler& position,
                         HitChange change, WhenEmpty when_empty = WhenEmpty::KEEP);

// Applies the lists `other`, which an upper layer keeps in `other_store`, to those of `entry` in
// `store`. The caller writes the entry.
void MergeEntryHitLists(IndexRecord& entry, PageStore& store, PageStore& other_store,
                        const HitLists& other);

}  // namespace kestrune::engine
