#include "engine/storage/files/cached_file.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "engine/storage/files/patience.h"
#include "engine/storage/pages/damage.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

constexpr std::chrono::seconds UPDATE_PATIENCE{10};
// A page that is found newer this often, with no commit to explain it, will stay so.
constexpr int MAX_UNEXPLAINED_READS = 3;
// A scan that reads pages in the order of the file takes them a run at a time, with one system
// call for the run where it would take one for each page. Only a long scan does: the pages of a
// run wait in the cache for their turn, and a short read should leave no more there than it uses.
constexpr size_t RUN_PAGES = 16;
constexpr uint32_t MISSES_BEFORE_RUNS = 8;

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
  CheckSound(number >= FIRST_DATA_PAGE);
  PoolPageBuffer buffer(owner_);
  misses_in_order_ = number == std::exchange(next_in_order_, number + 1) ? misses_in_order_ + 1 : 0;
  if (misses_in_order_ < MISSES_BEFORE_RUNS || !ReadRun(number, buffer.Data())) {
    ReadSettledPage(number, buffer.Data());
  }
  MemPage* page = buffer.Take();
  PagePool::Instance().InsertPage(number, page);
  return page;
}

// Reads the page `number` into `page` together with the pages after it that are not cached, and
// caches those. False, with nothing taken, where only the page itself would be read, or the page
// waits for a commit: then it is read alone.
bool CachedFile::ReadRun(PageNumber number, PageBytes page) {
  const PagePool& pool = PagePool::Instance();
  size_t count = 1;
  while (count < RUN_PAGES && !pool.FindPage(number + count, owner_)) ++count;
  if (count == 1) return false;
  run_.resize(count * DISK_PAGE_SIZE);
  count = ReadRawPagesAhead(number, run_);
  if (count == 0) return false;
  std::memcpy(page.data(), run_.data(), DISK_PAGE_SIZE);
  DecodePage(number, page);
  if (DiskPage(page).Stamp() > Stamp()) return false;
  ++statistics_.misses;
  for (size_t i = 1; i < count; ++i) CacheAhead(number + i, &run_[i * DISK_PAGE_SIZE]);
  next_in_order_ = number + count;
  return true;
}

// A page that fails its check, or that a commit we have not heard of wrote, is left to be read
// when it is asked for.
void CachedFile::CacheAhead(PageNumber number, const uint8_t* stored) {
  PoolPageBuffer buffer(owner_);
  std::memcpy(buffer.Data().data(), stored, DISK_PAGE_SIZE);
  if (!TryDecodePage(number, buffer.Data()) || DiskPage(buffer.Data()).Stamp() > Stamp()) return;
  PagePool& pool = PagePool::Instance();
  MemPage* page = buffer.Take();
  pool.InsertPage(number, page);
  pool.ReleasePage(page);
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
