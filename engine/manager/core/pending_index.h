// The hit lists of index entries as a manager's layers show them. Changes to the lists of words,
// values and levels are put off, so that they cost the same however long the lists are; they wait
// in the top layer, the memory store where every change is made first, and which this owns.
#pragma once

#include <cstdint>

#include "engine/manager/core/memory_layer.h"
#include "engine/manager/hits/hit_set.h"
#include "engine/storage/index/index_record.h"

namespace kestrune::engine {

class VirezuduManager;

class PendingIndex {
 public:
  explicit PendingIndex(VirezuduManager& manager) : manager_(manager) {}
  PendingIndex(const PendingIndex&) = delete;

  MemoryLayer& Store() { return memory_store_; }

  // The hit changes that are put off: those of reindexed records, and of levels' members.
  PendingHits& Changes() { return memory_store_.Pending(); }

  // The hits of the entry with this key, over all layers, with what was put off.
  HitSet ReadHits(IndexRecord& entry);

  // Changes the hits of an entry, as FindEntry gave it, in the top layer. Adding a position that it
  // has, or removing one that it lacks, does no harm.
  void ChangeEntryHits(IndexRecord& entry, const HitSet& added, const HitSet& removed);

  // Puts the change off.
  void UpdateLevelMembers(uint32_t level_id, const Tumbler& position, HitChange change);

  // Writes what was put off into the top layer. ReadHits does so by itself; whoever walks terms, or
  // reads the top layer's hit lists directly, calls this first.
  void Write();

  // Writes what was put off into `layer` instead, once the commit has carried the top layer's
  // entries there, so that each list is written once and not first into memory. Aborting the top
  // layer's level makes the changes pending again.
  void WriteBeneath(uint16_t layer);

  // Writes `changes` into any layer, as changes to what it and the layers below it show.
  void WriteHitChanges(const PendingHits& changes, uint16_t layer);

 private:
  VirezuduManager& manager_;
  MemoryLayer memory_store_;
};

}  // namespace kestrune::engine
