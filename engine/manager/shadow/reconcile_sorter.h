// A B+tree cannot change while it is scanned, so entries are first collected and then worked on.
#pragma once

#include <utility>

#include "engine/storage/index/index_record.h"
#include "engine/storage/index/key_tree.h"
#include "engine/storage/pages/mmpool.h"

namespace kestrune::engine {

// Holds entries of a shadow's layer, with their flags, packed as in the shadow's store into pages
// of the pool.
template <typename Entry>
class ReconcileSorter {
 public:
  explicit ReconcileSorter(const PageStore& shadow, Entry blank = {})
      : entry_(std::move(blank)), tree_(pool_, shadow.Form()) {}

  // Of two entries with one key the first stays.
  void Add(Entry entry) {
    entry.layer = SHADOW_LAYER;
    tree_.TryInsert(entry);
  }

  // Hands `visit` a copy of each entry, in key order.
  template <typename Visit>
  void Walk(Visit visit) {
    entry_.layer = SHADOW_LAYER;
    tree_.Walk(entry_, [&](bool&) {
      Entry copy = entry_;
      visit(copy);
    });
  }

 private:
  Entry entry_;
  PoolAllocator pool_;
  KeyTree tree_;
};

// Calls `apply` with each entry of the class of `entry` that `collect` has chosen, as `collect`
// left it. Only `apply` may change that class's tree.
template <typename Entry, typename Collect, typename Apply>
void CollectAndApply(PageStore& shadow, Entry entry, Collect collect, Apply apply) {
  ReconcileSorter<Entry> sorter(shadow, entry);
  entry.layer = SHADOW_LAYER;
  entry.ForEach(shadow, [&] {
    if (collect(entry)) sorter.Add(entry);
  });
  sorter.Walk(apply);
}

template <typename Entry, typename Apply>
void ApplyToAll(PageStore& shadow, Entry entry, Apply apply) {
  const auto all = [](const Entry&) { return true; };
  CollectAndApply(shadow, std::move(entry), all, apply);
}

// Deletes an entry with its chains, and leaves no marker.
inline void DropEntry(PageStore& shadow, IndexRecord& entry) {
  entry.Delete(shadow);
  entry.FreeBlocks(shadow);
}

// Drops every entry of the class of each blank entry, class by class.
template <typename... Entries>
void DropAllEntries(PageStore& shadow, Entries... blanks) {
  (ApplyToAll(shadow, std::move(blanks), [&](Entries& entry) { DropEntry(shadow, entry); }), ...);
}

}  // namespace kestrune::engine
