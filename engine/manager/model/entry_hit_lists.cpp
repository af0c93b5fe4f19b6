/*
 * Changes the added and removed hit lists of one index entry and then writes or deletes the entry.
 * A full change runs in three steps: TakeOver makes the entry the layer's own, the lists are
 * rewritten, and StoreChanged puts the entry in the tree last, since it records where the new
 * lists lie. MergeEntryHitLists does the middle step alone.
 */
#include "engine/manager/model/entry_hit_lists.h"

#include "engine/manager/hits/hit_lists.h"
#include "engine/manager/model/change_bits.h"
#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {
namespace {

void ApplyChanges(IndexRecord& entry, PageStore& store, const HitSet& added,
                  const HitSet& removed) {
  HitLists& lists = HitListsOf(entry);
  entry.flags |= CHANGED_HITS;
  if (entry.layer != BASE_LAYER) {
    ApplySetToHitLists(store, added, lists.added, lists.removed);
    ApplySetToHitLists(store, removed, lists.removed, lists.added);
  } else if (!added.Empty() || !removed.Empty()) {
    // Nothing lies below, so the added list is all there is.
    const HitSet hits = HitSet::OpenForReading(store, lists.added);
    ReplaceHitList(store, lists.added, HitSet::ApplyChanges(hits, added, removed));
  }
}

// Makes `entry` this layer's own, before its lists change.
void TakeOver(IndexRecord& entry, bool found) {
  if (!found) {
    entry.ForgetBlocks();  // They belong to the layer that the entry was read from.
    // With no flags but the CHANGED_HITS that follows, an entry of an upper layer counts as an
    // amendment.
    entry.flags = 0;
  } else if (IsDeletionMarker(entry.flags)) {
    // Flags are only added here: ENTRY_HIDES stays set, so the entry is whole and still covers
    // what lies below.
    entry.flags |= ENTRY_WRITTEN;
  }
}

// The lists were written in other pages: the tree is as the trail found it.
void StoreChanged(IndexRecord& entry, PageStore& store, WhenEmpty when_empty,
                  const BTree::Trail* trail) {
  const HitLists& lists = HitListsOf(entry);
  // An entry that hides stays even without lists, or the entry it covers below would show again.
  const bool says_nothing = !lists.added && !lists.removed && !(entry.flags & ENTRY_HIDES);
  if (says_nothing && when_empty == WhenEmpty::DROP) {
    entry.Delete(store, trail);
  } else {
    entry.Put(store, trail);
  }
}

}  // namespace

// Finds the lists by the field letter 'i' in the layout of the record's class; the reference
// points into `entry` itself.
HitLists& HitListsOf(TypedRecord& entry) {
  for (const RecordField& field : entry.GetLayout().fields) {
    if (field.letter == 'i') return *static_cast<HitLists*>(field.locate(entry));
  }
  Throw(IMPOSSIBLE_ARGUMENT);
}

void ApplyChangesToEntryHitLists(IndexRecord& entry, PageStore& store, bool found,
                                 const HitSet& added, const HitSet& removed, WhenEmpty when_empty,
                                 const BTree::Trail* trail) {
  TakeOver(entry, found);
  ApplyChanges(entry, store, added, removed);
  StoreChanged(entry, store, when_empty, trail);
}

void ReplaceBaseEntryHits(IndexRecord& entry, PageStore& store, bool found, const HitSet& hits,
                          WhenEmpty when_empty, const BTree::Trail* trail) {
  TakeOver(entry, found);
  entry.flags |= CHANGED_HITS;
  ReplaceHitList(store, HitListsOf(entry).added, hits);
  StoreChanged(entry, store, when_empty, trail);
}

void ApplySetToEntryHitLists(IndexRecord& entry, PageStore& store, const HitSet& set,
                             HitChange change, WhenEmpty when_empty) {
  const bool add = change == HitChange::ADD;
  // The trail holds good only while the tree is unchanged, so no write to this index may come
  // between the Find and the Put.
  BTree::Trail trail;
  const bool found = entry.Find(store, &trail);
  ApplyChangesToEntryHitLists(entry, store, found, add ? set : HitSet(), add ? HitSet() : set,
                              when_empty, &trail);
}

void UpdateEntryHitLists(IndexRecord& entry, PageStore& store, const Tumbler& position,
                         HitChange change, WhenEmpty when_empty) {
  ApplySetToEntryHitLists(entry, store, HitSet::Of(position), change, when_empty);
}

// There is no TakeOver here: `entry` must already belong to `store`, or its lists would be read
// from the wrong pages.
void MergeEntryHitLists(IndexRecord& entry, PageStore& store, PageStore& other_store,
                        const HitLists& other) {
  ApplyChanges(entry, store, HitSet::OpenForReading(other_store, other.added),
               HitSet::OpenForReading(other_store, other.removed));
}

}  // namespace kestrune::engine
