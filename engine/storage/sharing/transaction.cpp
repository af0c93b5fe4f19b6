// A transaction's pages, roots and levels.

#include "engine/storage/sharing/transaction.h"

#include "engine/storage/pages/damage.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

PageRef RefTo(MemPage* page, PageNumber number) {
  return {page, number, page->data.data(), page->owner};
}

}  // namespace

PageRef Transaction::GetPage(PageAccess access, uint32_t number) {
  MemPage* page = access == PageAccess::WRITE ? PinForWriting(number) : PinForReading(number);
  const PageRef ref = RefTo(page, number);
  try {
    if (listener_) listener_->OnPageAccess();
  } catch (...) {
    // The caller never receives this reference, so its pin has to be given back here.
    ReleasePage(ref);
    throw;
  }
  return ref;
}

MemPage* Transaction::PinForReading(PageNumber number) {
  if (MemPage* own = private_pages_.Find(number)) {
    ++own->pin_count;
    return own;
  }
  MemPage* page = file_->ReadPage(number);
  // With stamp_seen_ at 41, a page stamped 41 is served and one stamped 42 restarts. The pin goes
  // back first, since Restart throws.
  if (DiskPage(page->data).Stamp() > stamp_seen_) {
    PagePool::Instance().ReleasePage(page);
    Restart();
  }
  has_read_ = true;
  return page;
}

MemPage* Transaction::PinForWriting(PageNumber number) {
  BeginWrite();
  if (MemPage* own = private_pages_.FindForWriting(number)) {
    ++own->pin_count;
    return own;
  }
  // Pages from next_unused on are not allocated: if it is 50, page 49 passes and 50 does not.
  CheckSound(number < allocation_.next_unused);
  MemPage* page = file_->ReadPageForWriting(number, private_pages_.Owner(), log_.get());
  private_pages_.Add(number, page);
  return page;
}

void Transaction::Restart() {
  Trace(TRACE_GENERAL, "Transaction Version Stamp Mismatch");
  RefreshStamp();
  ThrowTraced("pftrans2", 200, RESTART_REQUEST);
}

void Transaction::ReleasePage(const PageRef& ref) noexcept {
  PagePool::Instance().ReleasePage(ref.page);
}

// Takes the head of the free list, or a page never used before if the list is empty. With
// free_head 7 linking to 12 it gives 7 and leaves 12; with free_head 0 and next_unused 50 it gives
// 50 and leaves 51. The page comes back zeroed and still of kind FREE.
PageRef Transaction::NewPage() {
  BeginWrite();
  PageNumber number = allocation_.free_head;
  MemPage* page = nullptr;
  if (number != 0) {
    page = PinForWriting(number);
    const DiskPage free_page(page->data);
    // A page linked to itself would be handed out again and again, and one of another kind may
    // hold live data.
    if (free_page.Kind() != PageKind::FREE || free_page.NextFree() == number) {
      PagePool::Instance().ReleasePage(page);
      RaiseDamaged();
    }
    allocation_.free_head = free_page.NextFree();
  } else {
    page = PoolPageBuffer(private_pages_.Owner()).Take();
    number = allocation_.next_unused++;
    private_pages_.Add(number, page);
  }
  page->data.fill(0);
  DiskPage(page->data).SetKind(PageKind::FREE);
  return RefTo(page, number);
}

void Transaction::FreePage(const PageRef& ref) {
  // The reference may be to a page in the shared cache, so it is exchanged for a private one
  // before anything is changed.
  ReleasePage(ref);
  MemPage* page = PinForWriting(ref.number);
  DiskPage(page->data).SetKind(PageKind::FREE);
  // With free_head 12, freeing 7 links 7 to 12 and makes 7 the new head.
  DiskPage(page->data).SetNextFree(std::exchange(allocation_.free_head, ref.number));
  PagePool::Instance().ReleasePage(page);
}

uint32_t Transaction::GetRoot(uint16_t id) {
  // A root counts as read, so BeginWrite restarts if the file has changed since.
  has_read_ = true;
  return (writing_ ? allocation_.roots : file_->Roots()).Get(id).value_or(0);
}

bool Transaction::SetRoot(uint16_t id, uint32_t value) {
  BeginWrite();
  return allocation_.roots.Set(id, value);
}

void Transaction::SetTitleInfo(const TitleUpdate& update) {
  BeginWrite();
  TitleUpdate& titles = allocation_.titles;
  if (update.title) titles.title = update.title;
  if (update.stamp) titles.stamp = update.stamp;
  if (update.second_text) titles.second_text = update.second_text;
  if (update.value != 0) titles.value = update.value;
}

uint32_t Transaction::RefreshStamp() {
  has_read_ = false;
  return stamp_seen_ = file_->Stamp();
}

Transaction::Allocation Transaction::CommittedAllocation() const {
  const IdValueTable& roots = file_->Roots();
  return {roots, roots.Get(ROOT_FREE_PAGES).value_or(0),
          roots.Get(ROOT_NEXT_UNUSED_PAGE).value_or(FIRST_DATA_PAGE)};
}

void Transaction::BeginWrite() {
  if (writing_) return;
  RequireConnection();
  if (IsJournaled()) OpenLog();
  undo_start_ = log_ ? log_->End() : 0;
  try {
    file_->AcquireEditControl(connection_id_);
  } catch (const EngineError& error) {
    // If the registry cannot be written we may still be in the queue, and must not block it.
    if (error.Code() == CodeOf(Message::CANNOT_WRITE_FILE)) Abandon();
    throw;
  }
  // From here on the edit control is held, so whatever fails below must go through EndWrite.
  writing_ = true;

  try {
    // A change may rest on what was read before it, and that may be out of date now.
    if (has_read_ && stamp_seen_ != file_->Stamp()) Restart();
    RefreshStamp();
    allocation_ = CommittedAllocation();
    // A commit on a header that cannot be right would make its damage the file's for good.
    CheckSound(!file_->ChangesInDoubt() && file_->Stamp() <= ChangeBlock::LAST_STAMP);
    CheckSound(allocation_.next_unused >= FIRST_DATA_PAGE);
    // Every page below next_unused must lie within the file: a size of 50 pages allows 50 here,
    // but not 51.
    CheckSound(!IsJournaled() || allocation_.next_unused <= file_->File().Size() / DISK_PAGE_SIZE);
  } catch (...) {
    EndWrite();
    throw;
  }
}

uint16_t Transaction::BeginLevel() {
  Level level;
  // If the log is opened only later, the position stays at HEADER_SIZE and an abort covers the
  // whole log.
  if (log_ && !levels_.empty()) level.log_position = log_->End();
  if (writing_ && !levels_.empty()) {
    level.savepoint = std::make_unique<Allocation>(allocation_);
    private_pages_.PushSavepoint();
  }
  levels_.push_back(std::move(level));
  RefreshStamp();
  return Depth();
}

uint16_t Transaction::CommitLevel() {
  if (levels_.empty()) return 0;
  if (levels_.back().failure != 0) Throw(levels_.back().failure);
  const bool outermost = levels_.size() == 1;
  if (outermost && !writing_) file_->Refresh();

  // A savepoint means that the change began before this level, which then only folds into the one
  // outside. Without one, a change begun here goes to the file.
  if (levels_.back().savepoint) {
    private_pages_.ReleaseSavepoint();
  } else if (writing_) {
    Publish();
  }
  if (outermost) file_->FlushCounters();

  // The commit has happened, and nothing that goes wrong now may report it as failed.
  if (!levels_.back().savepoint) EndWrite();
  if (outermost) AbandonOnFailure([&] { ReleaseAllClaims(); });
  levels_.pop_back();
  return Depth();
}

uint16_t Transaction::AbortLevel() {
  if (levels_.empty()) return 0;
  if (const auto& savepoint = levels_.back().savepoint) {
    private_pages_.RollBackToSavepoint();
    // Pages and allocation go back together: a page 50 added since is dropped, and next_unused
    // returns to 50.
    allocation_ = *savepoint;
  } else {
    EndWrite();
  }
  AbandonOnFailure([&] {
    levels_.size() == 1 ? ReleaseAllClaims() : ReleaseClaimsSince(levels_.back().log_position);
  });
  levels_.pop_back();
  return Depth();
}

// The levels that held the changes can no longer be committed.
void Transaction::LoseChanges(ResultCode why) {
  private_pages_.Discard();
  // Runs outwards to the level in which writing began, the first without a savepoint. If that is
  // level 2 of 3, levels 3 and 2 are marked and 1 can still commit. The savepoints go because
  // Discard has emptied the page savepoints that match them, so AbortLevel must take its EndWrite
  // branch.
  for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) {
    level->failure = why;
    if (!std::exchange(level->savepoint, nullptr)) break;
  }
}

}  // namespace kestrune::engine
