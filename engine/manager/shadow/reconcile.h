// The reconcile: rewrites a shadow's layer so that it fits its master as that is now. It only reads
// the master. docs/shadows.md tells the rules; each step lives in the file named beside it.
#pragma once

#include <cstdint>

#include "engine/manager/entry/imanager.h"
#include "engine/manager/shadow/smartmer.h"

namespace kestrune::engine {

// While it lives, the shadow's file is the manager's top layer, and takes its changes directly.
struct ReconcileContext {
  ReconcileContext(VirezuduManager& owner, uint32_t stamp,
                   const protocol::ReconcileShadowBlock& request);

  void Report(uint16_t percent) const;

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
