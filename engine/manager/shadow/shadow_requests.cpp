// The two requests that move changes between a shadow and its master.
#include "engine/manager/shadow/shadow_requests.h"

#include <random>

#include "engine/manager/hits/retry.h"
#include "engine/manager/model/key_matchers.h"
#include "engine/manager/shadow/master_link.h"
#include "engine/manager/shadow/reconcile.h"
#include "engine/manager/shadow/reconcile_sorter.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

using namespace protocol;

// Keeps the master's other users out, and lets us write it.
class ExclusiveMaster {
 public:
  ExclusiveMaster(SharedVirezudu& master, Transaction& store)
      : store_(store), old_mode_(master.File().SharingMode()) {
    bool granted = false;
    const ResultCode failure =
        ResultOf([&] { granted = master.ManagerCount() == 1 && store.SetAccessMode(OPEN_WRITE); });
    if (granted) return;
    if (failure == 0) Raise(Message::LOWER_LAYER_IN_USE, Site{1080});
    GiveBack();
    Throw(failure);
  }
  ExclusiveMaster(const ExclusiveMaster&) = delete;
  ~ExclusiveMaster() { GiveBack(); }

 private:
  void GiveBack() {
    ResultOf([&] { store_.SetAccessMode(old_mode_); });
  }

  Transaction& store_;
  const OpenFlags old_mode_;
};

uint32_t NewTicket() {
  std::random_device random;
  return std::uniform_int_distribution<uint32_t>(1)(random);
}

// The stamp is safe in the root table, so it does no harm if this fails.
void CopyStampToTitleBlock(SharedVirezuduFile& shadow, uint32_t master_stamp) {
  ResultOf([&] { shadow.WriteTitleInfo({.value = master_stamp}); });
}

void RequireUnsharedShadow(VirezuduManager& manager, unsigned depth_line, Site no_shadow,
                           Site shared) {
  if (manager.Depth() != 1) ThrowTraced("imanager", depth_line, NOT_SUPPORTED);
  if (!manager.IsShadow()) Raise(Message::NO_UPPER_LAYER, no_shadow);
  if (manager.WritableFile().IsShared()) Raise(Message::EXCLUSIVE_USE_NEEDED, shared);
  manager.RequireWriteAccess(shared);
}

void FlushShadowIntoMaster(VirezuduManager& manager, uint32_t ticket) {
  SharedVirezuduFile& shadow = manager.Shared(SHADOW_LAYER).File();
  const LayerStack::Window window(manager, BASE_LAYER, SHADOW_LAYER);
  LevelGuard level(manager.WritableStore());
  manager.WritableStore().BeginWrite();
  RaiseCounter(manager.WritableFile(), RECORD_ID_COUNTER, shadow.GetCounter(RECORD_ID_COUNTER));
  manager.FlushEntries();

  CommitReceipt receipt(shadow.Identity());
  receipt.ticket = ticket;
  receipt.master_stamp = manager.WritableStore().Stamp() + 1;
  receipt.counters = {shadow.GetCounter(ITEM_ID_COUNTER), shadow.GetCounter(RESOURCE_ID_COUNTER)};
  receipt.Put(manager.WritableStore());
  level.Commit();
}

}  // namespace

bool IsReconcileNeeded(const VirezuduManager& manager) {
  return manager.Layer(BASE_LAYER)->Stamp() > SavedMasterStamp(manager.WritableFile());
}

// One commit of the shadow holds the changes that were not committed yet, the reconcile and the new
// stamp. So a failure leaves all as it was.
void feReconcileShadow(VirezuduManager& manager, ReconcileShadowBlock& block) {
  RequireUnsharedShadow(manager, 1133, Site{1133}, Site{1141});
  manager.RefreshLayerCaches();
  PageStore& master = *manager.Layer(BASE_LAYER);
  const uint32_t master_stamp = master.Stamp();
  const uint32_t saved_stamp = SavedMasterStamp(manager.WritableFile());
  CatchUpCounters(manager.WritableFile(), manager.Shared(BASE_LAYER).File(), master);

  manager.FlushTopLayer([&] {
    ReconcileContext context(manager, saved_stamp, block);
    RunShadowReconcile(context);
    context.shadow.SetRoot(ROOT_MASTER_STAMP, master_stamp);
  });

  // It is done, and nothing that goes wrong now may report it as failed.
  manager.NoteChange();
  CopyStampToTitleBlock(manager.WritableFile(), master_stamp);
  ResultOf([&] { manager.Commit(); });
}

// Three commits: the shadow notes a ticket; the master takes the changes and a receipt with that
// ticket; the shadow drops the changes. The second decides. Whoever finds the ticket in both files
// knows that only the third is missing.
void feCommitToLowerLayer(VirezuduManager& manager, TransactionBlock& block) {
  RequireUnsharedShadow(manager, 1059, Site{1065}, Site{1071});
  {
    const ExclusiveMaster exclusive(manager.Shared(BASE_LAYER),
                                    manager.FileTransaction(BASE_LAYER));
    manager.RefreshLayerCaches();
    if (IsReconcileNeeded(manager)) {
      block.header.status = FE_STATUS_RECONCILE_NEEDED;
      Raise(Message::LOWER_LAYER_IN_USE, Site{1084});
    }

    const uint32_t ticket = NewTicket();
    manager.FlushTopLayer([&] { manager.WritableStore().SetRoot(ROOT_COMMIT_TICKET, ticket); });
    manager.EndTransaction();
    manager.BeginTransaction();

    if (const ResultCode failure = ResultOf([&] { FlushShadowIntoMaster(manager, ticket); })) {
      manager.GiveUpWriteAccess();  // A commit that could not be undone may yet turn out to stand.
      ThrowTraced("imanager", 1118, failure);
    }
  }

  // If this fails, it is tried again before the shadow takes another change.
  ResultOf([&] { FinishCommitToMaster(manager); });
  manager.GiveUpWriteAccess();
  block.depth = manager.Depth();
}

bool FinishCommitToMaster(VirezuduManager& manager) {
  PageStore& shadow = manager.WritableStore();
  CommitReceipt receipt(manager.WritableFile().Identity());
  const bool finished = RetryWhenDisturbed([&] {
    manager.RefreshLayerCaches();
    const uint32_t ticket = shadow.GetRoot(ROOT_COMMIT_TICKET);
    if (ticket == 0 || !receipt.Find(*manager.Layer(BASE_LAYER)) || receipt.ticket != ticket)
      return false;

    LevelGuard level(shadow);
    shadow.BeginWrite();
    if (shadow.GetRoot(ROOT_COMMIT_TICKET) != ticket) return false;  // Another user was quicker.
    DropAllEntries(shadow, LevelDefinition(), LevelIndexEntry(),
                   RecordEntry(manager.FormatNumber()), RecordIdEntry(), ItemDefinition(),
                   ItemNameEntry(), ResourceEntry(), ResourceNameEntry(), FieldWordEntry(),
                   FieldLongEntry(), FieldNumberEntry());
    shadow.SetRoot(ROOT_COMMIT_TICKET, 0);
    shadow.SetRoot(ROOT_MASTER_STAMP, receipt.master_stamp);
    level.Commit();
    return true;
  });
  if (finished) CopyStampToTitleBlock(manager.WritableFile(), receipt.master_stamp);
  return finished;
}

}  // namespace kestrune::engine
