/*
 * Runs the whole reconcile in a fixed order over one ReconcileContext, which carries the stores,
 * the options and the hit sets from step to step. The shadow's own reconcile set is given up first
 * if the master has one. Definitions, names and records are then fitted to the master, the index
 * is rebuilt, and the set is filled at the end. Progress is reported after most steps.
 */
#include "engine/manager/shadow/reconcile.h"

#include "engine/manager/model/item_entries.h"
#include "engine/manager/objects/fields.h"
#include "engine/manager/query/groups.h"
#include "engine/manager/shadow/reconcile_sorter.h"

namespace kestrune::engine {
namespace {

using protocol::ITEM_WHOLE_TEXT;

// Another shadow may have committed a reconcile set. Ours then hands its members over to that one.
void YieldReconcileSet(ReconcileContext& context) {
  ItemNameEntry masters(context.manager.GetLanguage());
  masters.kind = ITEM_WHOLE_TEXT;
  masters.name.Set(RECONCILE_SET_NAME);
  ItemDefinition own;
  // Only a set that the shadow itself has written is given up; mere changes to the master's set
  // stay.
  if (!masters.Find(context.master) ||
      !FindItemByName(context.manager, RECONCILE_SET_NAME, ITEM_WHOLE_TEXT, own) ||
      !(own.flags & ENTRY_WRITTEN)) {
    return;
  }
  // Read before the entry that leads to these hits is dropped. This assigns rather than adds, so
  // it has to precede whatever else collects records to review.
  context.records_to_review = HitSet::OpenForReading(context.shadow, own.hits.added);
  DropEntry(context.shadow, own);
}

void FillReconcileSet(ReconcileContext& context) {
  VirezuduManager& manager = context.manager;
  ItemDefinition set;
  // If the shadow's own set was given up, its name went when the names were rebuilt, so this finds
  // the master's and the members move there.
  if (!FindItemByName(manager, RECONCILE_SET_NAME, ITEM_WHOLE_TEXT, set)) {
    set = ItemDefinition(manager.GetLanguage());
    set.name = RECONCILE_SET_NAME;
    set.kind = ITEM_WHOLE_TEXT;
    AddItem(manager, set);
  }
  manager.Pending().ChangeEntryHits(set, context.records_to_review, context.records_reviewed);
}

}  // namespace

ReconcileContext::ReconcileContext(VirezuduManager& owner, uint32_t stamp,
                                   const protocol::ReconcileShadowBlock& request)
    : manager(owner),
      window(owner, SHADOW_LAYER, SHADOW_LAYER),
      master(*owner.Layer(BASE_LAYER)),
      shadow(*owner.Layer(SHADOW_LAYER)),
      saved_stamp(stamp),
      options{.three_way = request.option_a != 0, .omissions = request.option_b},
      callback(request.callback),
      user_value(request.user_value) {}

void ReconcileContext::Report(ReconcileProgress percent) const {
  if (callback) callback(user_value, percent);
}

void RunShadowReconcile(ReconcileContext& context) {
  YieldReconcileSet(context);
  RenumberTakenIds(context);

  ReconcileLevels(context);
  context.Report(PROGRESS_LEVELS);
  ReconcileItemDefinitions(context);
  context.Report(PROGRESS_ITEM_DEFINITIONS);
  // Names are made again from the definitions, which must therefore have been rebased by now. The
  // same holds for resources.
  ReconcileItemNames(context);
  context.Report(PROGRESS_ITEM_NAMES);
  ReconcileResources(context);
  context.Report(PROGRESS_RESOURCES);
  ReconcileResourceNames(context);
  context.Report(PROGRESS_RESOURCE_NAMES);
  ReconcileRecords(context);
  context.Report(PROGRESS_RECORDS);

  PruneStaleIndex(context);
  const HitSet group_ids = CollectReconcileGroupRecords(context.manager);
  context.Report(PROGRESS_GROUP_IDS);
  ReindexReconciledRecords(context, group_ids);
  context.Report(PROGRESS_REINDEXED);
  FillReconcileSet(context);
  context.Report(PROGRESS_RECONCILE_SET);
}

}  // namespace kestrune::engine
