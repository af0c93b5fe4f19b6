#include "engine/storage/files/cached_file.h"

#include <algorithm>
#include <cinttypes>

#include "engine/storage/files/patience.h"
#include "engine/storage/pages/damage.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

constexpr std::chrono::seconds UPDATE_PATIENCE{10};
// A page that is found newer this often, with no commit to explain it, will stay so.
constexpr int MAX_UNEXPLAINED_READS = 3;

}  // namespace

CachedFile::~CachedFile() {
  if (owner_ == COMMON_OWNER) return;
  PagePool::Instance().FreeOwnerPages(owner_);
  PagePool::Instance().FreeOwner(owner_);
  Trace(TRACE_GENERAL, "Cache Hits: %" PRIu64 "\r\n", statistics_.hits);
  Trace(TRACE_GENERAL, "Cache Misses: %" PRIu64 "\r\n", statistics_.misses);
  Trace(TRACE_GENERAL, "Cache Clears: %" PRIu64 "\r\n", statistics_.refreshes);
  Trace(TRACE_GENERAL, "Cache Pages Cleared: %" PRIu64 "\r\n", statistics_.pages_cleared);
}

void CachedFile::Open(const std::string& path, OpenFlags flags,
                      const FileDescription& description) {
  PagedFile::Open(path, flags, description);
  owner_ = PagePool::Instance().AllocOwner();
  PagePool::Instance().SetOwnerObject(owner_, this);
  Refresh();
}

MemPage* CachedFile::LoadIntoCache(PageNumber number) {
  PoolPageBuffer buffer(owner_);
  ReadSettledPage(number, buffer.Data());
  MemPage* page = buffer.Take();
  PagePool::Instance().InsertPage(number, page);
  return page;
}

MemPage* CachedFile::ReadPageForWriting(PageNumber number, OwnerId owner, TransactionLog* log) {
  PoolPageBuffer copy(owner);
  if (const MemPage* cached = PagePool::Instance().FindPage(number, owner_)) {
    ++statistics_.hits;
    std::ranges::copy(cached->data, copy.Data().begin());
  } else {
    ReadSettledPage(number, copy.Data());
  }
  if (log) JournalPage(number, copy.Data(), *log);
  return copy.Take();
}

// A page newer than the header belongs to a commit that we have not heard of, or that is not over.
// It is read again after each refresh, since that commit may yet be undone.
void CachedFile::ReadSettledPage(PageNumber number, PageBytes page) {
  CheckSound(number >= FIRST_DATA_PAGE);
  ++statistics_.misses;
  const auto is_settled = [&] {
    PagedFile::ReadPage(number, page);
    return DiskPage(page).Stamp() <= Stamp();
  };
  if (is_settled()) return;

  Trace(TRACE_GENERAL, "Waiting file update\r\n");
  Patience patience(UPDATE_PATIENCE);
  for (int unexplained = 0;;) {
    const uint32_t old_stamp = Stamp();
    const bool moved = Refresh() != old_stamp;
    if (is_settled()) return;
    unexplained = moved || IsBeingCommitted() ? 0 : unexplained + 1;
    if (unexplained == MAX_UNEXPLAINED_READS || !patience.Pause()) {
      Raise(Message::FILE_UPDATE_TIMED_OUT, Site{287});
    }
  }
}

uint32_t CachedFile::Refresh() {
  ++statistics_.refreshes;
  Trace(TRACE_GENERAL, "Cleaning Cache for %s\r\n", GetName().c_str());
  AdoptChanges(ReadChangeCounters());
  return Stamp();
}

void CachedFile::AdoptChanges(const ChangeBlock& changes) {
  roots_ = changes.Roots();
  const uint32_t commits = changes.Stamp() - Stamp();
  for (size_t i = 0; commits != 0 && i < ChangeBlock::COUNTER_COUNT; ++i) {
    // A counter is half a stamp, so one of these commits may have set it to the value that it had.
    const bool may_be_new = static_cast<uint16_t>(changes.Counter(i) - Stamp() - 1) < commits;
    if (changes.Counter(i) == changes_.Counter(i) && !may_be_new) continue;
    for (size_t bucket = i; bucket < PagePool::BUCKET_COUNT; bucket += ChangeBlock::COUNTER_COUNT) {
      statistics_.pages_cleared += PagePool::Instance().DropBucketPages(bucket, owner_);
    }
  }
  changes_ = changes;
  if (commits == 0) return;
  for (ChangeListener* listener : listeners_) listener->NoteChange();
}

void CachedFile::AdoptPage(PageNumber number, MemPage* page) {
  PagePool& pool = PagePool::Instance();
  if (page->pin_count > 0 || pool.FindPage(number, owner_)) return pool.DiscardPage(page);
  pool.SetPageInfo(page, {.owner = owner_});
  pool.InsertPage(number, page);
}

void CachedFile::RemoveChangeListener(ChangeListener& listener) {
  std::erase(listeners_, &listener);
}

}  // namespace kestrune::engine
