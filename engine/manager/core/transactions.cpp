// The manager's nested transactions. Each level is a level of the top layer, which holds its
// changes, and one of the writable layer, which holds its claims.
#include "engine/manager/core/imanager.h"

namespace kestrune::engine {

VirezuduManager::UnitOfWork::UnitOfWork(VirezuduManager& manager)
    : manager_(manager), file_level_(manager.WritableStore()), top_level_(manager.TopStore()) {}

VirezuduManager::UnitOfWork::~UnitOfWork() {
  if (!committed_) manager_.NoteChange();
}

void VirezuduManager::UnitOfWork::Commit() {
  file_level_.Commit();  // First: it is the one that can fail.
  top_level_.Commit();
  committed_ = true;
}

uint16_t VirezuduManager::BeginTransaction() {
  if (Depth() == MAX_DEPTH) Throw(NOT_SUPPORTED);
  LevelGuard file_level(WritableStore());
  LevelGuard top_level(TopStore());
  titles_at_begin_.push_back(pending_title_);
  file_level.Keep();
  top_level.Keep();
  return Depth();
}

void VirezuduManager::EndTransaction() {
  if (Depth() == 0) return;
  WritableStore().CommitLevel();
  TopStore().CommitLevel();
  titles_at_begin_.pop_back();
}

void VirezuduManager::AbortTransaction() {
  if (Depth() == 0) return;
  pending_title_ = std::move(titles_at_begin_.back());
  titles_at_begin_.pop_back();
  NoteChange();
  TopStore().AbortLevel();
  WritableStore().AbortLevel();  // Last: it ends its level even when it fails.
}

uint16_t VirezuduManager::Commit() {
  if (write_access_ && Depth() == 1) FlushTopLayer();
  EndTransaction();
  if (Depth() > 0) return Depth();

  GiveUpWriteAccess();
  return BeginTransaction();
}

// An idle manager holds none of the file's 124 connections. The changes are safe by now, so it is
// no failure of the commit if this one cannot be given up.
void VirezuduManager::GiveUpWriteAccess() {
  if (!write_access_) return;
  ResultOf([&] { WritableTransaction().SetAccessMode(OPEN_SHARED); });
  write_access_ = !WritableTransaction().IsReadOnly();
}

uint16_t VirezuduManager::Rollback() {
  const ResultCode result = ResultOf([&] { AbortTransaction(); });
  if (Depth() == 0) BeginTransaction();
  if (result != 0) Throw(result);
  return Depth();
}

// If this fails, the file and the top layer are as they were, and the commit can be tried again.
void VirezuduManager::FlushTopLayer(const std::function<void()>& before_commit) {
  // The hit changes that were put off go straight to the writable layer. If the commit fails, the
  // end of this level makes them pending again.
  LevelGuard top_level(TopStore());
  LevelGuard file_level(WritableStore());
  WritableStore().BeginWrite();
  FlushEntries();
  pending_.WriteBeneath(WritableIndex());
  if (before_commit) before_commit();
  if (pending_title_) StoreTitle(*pending_title_);
  file_level.Commit();
  top_level.Commit();
  pending_title_.reset();

  // Ending its outermost level empties the memory layer.
  TopStore().CommitLevel();
  TopStore().BeginLevel();
}

void VirezuduManager::StoreTitle(const std::string& title) {
  WritableTransaction().SetTitleInfo({.title = title});
}

}  // namespace kestrune::engine
