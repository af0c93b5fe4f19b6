/*
 * Keeps an open infobase's change state and cached structure in step with the engine. NoteChange
 * and Announce set the modified flag, which Kbx_Commit tests and clears. Refresh and reconcile
 * send their request first and then call LoadStructure, as the cached structure may no longer
 * match the engine's.
 */
#include "client/core/virezudu_handle.h"

#include "client/core/revision_date.h"

using namespace kestrune::client;
using namespace kestrune::protocol;

// Rights start at 0, so Require fails for every right until they are set.
VirezuduHandle::VirezuduHandle(SessionHandle& owner, const char* file_path)
    : session(owner),
      path(file_path, &pool),
      levels(*this),
      object_classes(*this, OBJECT_CLASSES),
      vmx_kinds(*this, VMX_KINDS),
      item_cache(*this),
      record_ids(*this) {}

// With rights 0x5, RIGHT_FIELDS (0x4) passes, while RIGHT_LEVELS (0x2) gives 0 and fails.
void VirezuduHandle::Require(Right right) const {
  if ((rights & right) == 0) Fail(CLIENT_ERR_NO_SECURITY);
}

void VirezuduHandle::NoteChange() {
  modified = true;
  item_cache.Clear();
}

// Notes the change first, so a handler that calls Kbx_Commit finds the infobase modified.
void VirezuduHandle::Announce(int event, const void* data1, const void* data2) {
  NoteChange();
  events.FireEvent(event, data1, data2);
}

void VirezuduHandle::LoadStructure() {
  record_ids.Clear();
  item_cache.Clear();
  levels.LoadLevelTable();
  object_classes.Load();
  vmx_kinds.Load();
}

int Kbx_IsModified(VirezuduHandle* infobase) { return infobase->modified; }

KbxStatus Kbx_Commit(VirezuduHandle* infobase) {
  return Guarded([&] {
    if (!infobase->modified) return;
    // Fired before the request, so that what handlers still write goes into this commit.
    infobase->events.FireEvent(EVENT_BEFORE_COMMIT);
    StampRevisionDate(*infobase);
    Request(FE_COMMIT, infobase->Engine(), TransactionBlock{});
    infobase->modified = false;  // First: what a handler changes now awaits the next commit.
    infobase->events.FireEvent(EVENT_AFTER_COMMIT);
  });
}

KbxStatus Kbx_RefreshVirezudu(VirezuduHandle* infobase) {
  return Guarded([&] {
    Request(FE_REFRESH_VIREZUDU, infobase->Engine());
    infobase->LoadStructure();
  });
}

KbxStatus Kbx_IsReconcileNeeded(VirezuduHandle* infobase, int* needed) {
  *needed = infobase->reconcile_needed;
  return STATUS_OK;
}

KbxStatus Kbx_ReconcileShadow(VirezuduHandle* shadow, uint32_t three_way, uint32_t merge_option,
                              ReconcileProgressCallback progress, void* user_value) {
  return Guarded([&] {
    if (!shadow->reconcile_needed) return;
    // Stands in for an omitted `progress`, so the block never carries a null callback.
    const ReconcileCallback ignore = [](void*, uint16_t) {};
    Request(FE_RECONCILE_SHADOW, shadow->Engine(),
            ReconcileShadowBlock{.callback = progress != nullptr ? progress : ignore,
                                 .option_a = three_way,
                                 .option_b = merge_option,
                                 .user_value = user_value});
    // Cleared only after the request returns: if it throws, a later call tries again.
    shadow->reconcile_needed = false;
    shadow->LoadStructure();  // Records have moved, and levels may have come and gone.
  });
}

int Kbx_Validate(VirezuduHandle*) { return 1; }

void Kbx_Dump(VirezuduHandle*) {}
