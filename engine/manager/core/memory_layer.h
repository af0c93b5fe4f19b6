// The top layer of an open infobase, where every change is made first.
#pragma once

#include "engine/manager/core/pending_hits.h"
#include "engine/storage/pages/versioned_page_store.h"

namespace kestrune::engine {

// An in-memory store together with the hit changes that are still to be written into it. Its
// levels cover both, so whoever aborts one need not know that some changes were put off.
class MemoryLayer final : public VersionedPageStore {
 public:
  PendingHits& Pending() { return pending_; }

  uint16_t BeginLevel() override {
    pending_.BeginLevel();
    try {
      return VersionedPageStore::BeginLevel();
    } catch (...) {
      pending_.AbortLevel();
      throw;
    }
  }

  uint16_t CommitLevel() override {
    if (Depth() <= 1) return AbortLevel();
    const uint16_t depth = VersionedPageStore::CommitLevel();
    pending_.CommitLevel();
    return depth;
  }

  uint16_t AbortLevel() override {
    pending_.AbortLevel();
    return VersionedPageStore::AbortLevel();
  }

 private:
  PendingHits pending_;
};

}  // namespace kestrune::engine
