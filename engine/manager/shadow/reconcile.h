// The reconcile: rewrites a shadow's layer so that it fits its master as that is now. It only reads
// the master. docs/shadows.md tells the rules; each step lives in the file named beside it.
#pragma once

#include <cstdint>

#include "engine/manager/core/imanager.h"
#include "engine/manager/shadow/smartmer.h"

namespace kestrune::engine {

// The percents that the progress callback is given, each once its step is done, in this order.
// The sequence falls once, from 47 to 40: the record step counts its own stages on to 47, and the
// run then reports the 40 that it gives the end of that step. Callers have always seen exactly this
// sequence, so it stays.
enum ReconcileProgress : uint16_t {
  PROGRESS_LEVELS = 5,
  PROGRESS_ITEM_DEFINITIONS = 9,
  PROGRESS_ITEM_NAMES = 13,
  PROGRESS_RESOURCES = 16,
  PROGRESS_RESOURCE_NAMES = 20,
  PROGRESS_MASTER_IDS = 33,  // The stages of the record step.
  PROGRESS_RECORDS_COLLECTED = 37,
  PROGRESS_RECORDS_APPLIED = 45,
  PROGRESS_RECORDS_PLACED = 47,
  PROGRESS_RECORDS = 40,
  PROGRESS_LEVEL_INDEX = 45,
  PROGRESS_LEVEL_MEMBERS = 50,
  PROGRESS_ITEM_HITS = 55,
  PROGRESS_WORD_INDEX = 65,
  PROGRESS_VALUE_INDEX = 70,
  PROGRESS_GROUP_IDS = 73,
  PROGRESS_REINDEXED = 95,
  PROGRESS_RECONCILE_SET = 100,
};

// While it lives, the shadow's file is the manager's top layer, and takes its changes directly.
struct ReconcileContext {
  ReconcileContext(VirezuduManager& owner, uint32_t stamp,
                   const protocol::ReconcileShadowBlock& request);

  void Report(ReconcileProgress percent) const;

  VirezuduManager& manager;
  const LayerStack::Window window;
  PageStore& master;
  PageStore& shadow;
  const uint32_t saved_stamp;  // The master's at the last reconcile.
  const MergeOptions options;
  const protocol::ReconcileCallback callback;
  void* const user_value;

  HitSet changed_records;    // Where the reconcile has touched a record.
  HitSet stale_records;      // Where the shadow's part of the index is built anew; those and more.
  HitSet records_to_review;  // What the reconcile set gains,
  HitSet records_reviewed;   // and what it loses.
};

// Its changes belong to the level that is open on the shadow's store.
void RunShadowReconcile(ReconcileContext& context);

// renumbering.cpp: gives up the IDs that another shadow has committed to the master.
void RenumberTakenIds(ReconcileContext& context);

// reconcile_definitions.cpp
void ReconcileLevels(ReconcileContext& context);
void ReconcileItemDefinitions(ReconcileContext& context);
void ReconcileItemNames(ReconcileContext& context);
void ReconcileResources(ReconcileContext& context);
void ReconcileResourceNames(ReconcileContext& context);

// reconcile_records.cpp
void ReconcileRecords(ReconcileContext& context);

// reconcile_index.cpp.
void PruneStaleIndex(ReconcileContext& context);
void ReindexReconciledRecords(ReconcileContext& context, const HitSet& group_ids);

}  // namespace kestrune::engine
