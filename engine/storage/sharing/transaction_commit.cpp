// How a transaction's changes reach the file, and how they are undone when that is cut short.

#include <algorithm>

#include "engine/storage/sharing/parked_pages.h"
#include "engine/storage/sharing/transaction.h"

namespace kestrune::engine {
namespace {

std::optional<ChangeBlock> LoggedChangeBlock(TransactionLog& log) {
  std::optional<ChangeBlock> block;
  log.Replay(TransactionLog::HEADER_SIZE, LOG_CHANGE_BLOCK, LOG_CHANGE_BLOCK,
             [&](const LogRecord& record) { block = BlockFromLog<ChangeBlock>(record.payload); });
  return block;
}

PageNumber PagesInUse(const ChangeBlock& changes) {
  return std::max(changes.Roots().Get(ROOT_NEXT_UNUSED_PAGE).value_or(0), FIRST_DATA_PAGE);
}

// Whether every page in use is sound and no newer than the header.
bool IsWhole(CachedFile& file) {
  const PoolPageBuffer page;
  for (PageNumber number = FIRST_DATA_PAGE; number < PagesInUse(file.Changes()); ++number) {
    if (ResultOf([&] { file.PagedFile::ReadPage(number, page.Data()); }) != 0) return false;
    if (DiskPage(page.Data()).Stamp() > file.Stamp()) return false;
  }
  return true;
}

}  // namespace

bool Transaction::HasChanges() const {
  return writing_ && (!private_pages_.IsEmpty() || allocation_ != CommittedAllocation());
}

void Transaction::Publish() {
  if (!HasChanges()) return;
  ChangeBlock changes;
  try {
    changes = StampPrivatePages();
    IsJournaled() ? WriteWithLog(changes) : WriteWithoutLog(changes);
  } catch (...) {
    LoseChanges(CurrentErrorCode());
    EndWrite();
    throw;
  }
  file_->AdoptChanges(changes);
  for (const auto& [number, page] : private_pages_.InFileOrder()) file_->AdoptPage(number, page);
  private_pages_.Forget();
  allocation_ = CommittedAllocation();
  RefreshStamp();
}

// Answers the change block that goes with the stamped pages.
ChangeBlock Transaction::StampPrivatePages() {
  ChangeBlock changes = file_->Changes();
  changes.SetStamp(changes.Stamp() + 1);
  for (const auto& [number, page] : private_pages_.InFileOrder()) {
    DiskPage(page->data).SetStamp(changes.Stamp());
    changes.NoteChanged(number);
  }
  allocation_.roots.Set(ROOT_FREE_PAGES, allocation_.free_head);
  allocation_.roots.Set(ROOT_NEXT_UNUSED_PAGE, allocation_.next_unused);
  changes.SetRoots(allocation_.roots);
  return changes;
}

void Transaction::WriteWithLog(const ChangeBlock& changes) {
  // Once a page is overwritten, only the log can undo it.
  const ChangeBlock old_changes = file_->Changes();
  log_->Append({LOG_CHANGE_BLOCK, 0, old_changes.bytes});
  const bool changes_titles = allocation_.titles != TitleUpdate();
  if (changes_titles) log_->Append({LOG_TITLE_BLOCK, 0, file_->ReadTitleBlock().bytes});
  log_->Flush();

  bool header_touched = false;
  try {
    // The slot is what sends the next opener to the log. The counters go to disk with it.
    SetMode(ConnectionMode::COMMITTING);
    file_->FlushToDisk();

    WritePrivatePages();
    if (changes_titles) file_->WriteTitleInfo(allocation_.titles);
    file_->FlushToDisk();

    // This is the commit: a reader that has met a newer page waits for it, and after a crash the
    // log is applied only if it has not happened.
    header_touched = true;
    file_->WriteChangeCounters(changes);
    file_->FlushToDisk();
  } catch (...) {
    AbandonOnFailure([&] {
      if (header_touched) WithdrawHeader(old_changes);
      Restore(old_changes);
      if (header_touched) SkipStamp(old_changes, changes);
    });
    throw;
  }
}

// Nobody reads a lock file without holding it, so the order only has to leave something whole if we
// die. Most claims change one page and no root, and one page is written whole or not at all.
void Transaction::WriteWithoutLog(const ChangeBlock& changes) {
  if (private_pages_.Count() == 1 && allocation_.roots == file_->Roots()) {
    file_->WriteChangeCounters(changes);
    WritePrivatePages();
    return;
  }
  ParkPages(*file_, private_pages_, changes);
  WritePrivatePages();
  file_->WriteChangeCounters(changes);
}

void Transaction::WritePrivatePages() {
  for (const auto& [number, page] : private_pages_.InFileOrder()) {
    file_->WritePage(number, page->data);
  }
}

void Transaction::SetMode(ConnectionMode mode) {
  file_->UpdateConnectionSlot(connection_id_, [&](ConnectionSlot& slot) { slot.mode = mode; });
}

// The old header is on disk before any old page, or a crash would take the commit for done.
void Transaction::WithdrawHeader(const ChangeBlock& old_changes) {
  file_->WriteChangeCounters(old_changes);
  file_->FlushToDisk();
}

// A reader may have seen the withdrawn header and cached pages under its stamp, so that stamp must
// never stand for anything else. Both copies are on disk before the slot leaves mode 3: copies that
// differ with nobody committing are taken for damage.
void Transaction::SkipStamp(ChangeBlock old_changes, const ChangeBlock& withdrawn) {
  old_changes.SetStamp(withdrawn.Stamp() + 1);
  for (PageNumber page = 0; page < ChangeBlock::COUNTER_COUNT; ++page) {
    old_changes.NoteChanged(page);
  }
  file_->WriteChangeCounters(old_changes);
  file_->FlushToDisk();
  file_->Refresh();
}

// The block also names the lock file, which is no part of the commit and may have changed since.
void Transaction::RestoreTitles(ByteView logged_block) {
  const auto old = BlockFromLog<TitleBlock>(logged_block);
  file_->WriteTitleInfo({old.Title(), old.Stamp(), old.SecondText(), old.Value()});
}

// Puts back the pages, the header and the length. It can be repeated after a crash.
void Transaction::Restore(const ChangeBlock& old_changes) {
  log_->Replay(TransactionLog::HEADER_SIZE, LOG_PAGE_IMAGE, LOG_TITLE_BLOCK,
               [&](const LogRecord& record) {
                 if (record.type == LOG_TITLE_BLOCK) return RestoreTitles(record.payload);
                 file_->RestoreFromLog(record);
               });
  const uint64_t old_size = uint64_t{PagesInUse(old_changes)} * DISK_PAGE_SIZE;
  if (file_->File().Size() > old_size) file_->File().SetEnd(old_size);
  file_->FlushToDisk();
}

void Transaction::UndoDeadCommit() {
  file_->Refresh();
  const auto old_changes = log_ ? LoggedChangeBlock(*log_) : std::nullopt;
  if (old_changes && old_changes->Stamp() == file_->Stamp()) {
    Restore(*old_changes);
  } else if (old_changes || IsWhole(*file_)) {
    // The commit got as far as its header, though perhaps not the mirror. A power cut after it can
    // take the log away and leave the slot as it was.
    file_->WriteChangeCounters(file_->Changes());
    file_->FlushToDisk();
  } else {
    Raise(Message::UNFINISHED_COMMIT, Site{167});
  }
  file_->ReleaseEditControl(connection_id_);
}

// Drops whatever has not been published.
void Transaction::EndWrite() {
  private_pages_.Discard();
  if (!std::exchange(writing_, false)) return;
  AbandonOnFailure([&] {
    file_->ReleaseEditControl(connection_id_);
    DropUndoRecords();
  });
}

}  // namespace kestrune::engine
