// An infobase file whose pages are read through the page pool's cache. The change block tells it
// which of them other processes have changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage/files/paged_file.h"
#include "engine/storage/pages/id_value_table.h"
#include "engine/storage/pages/page_pool.h"

namespace kestrune::engine {

class ChangeListener {
 public:
  // The file's stamp has moved.
  virtual void NoteChange() = 0;

 protected:
  ~ChangeListener() = default;
};

class CachedFile : public PagedFile, private PageOwner {
 public:
  struct Statistics {
    uint64_t hits = 0;
    uint64_t misses = 0;
    uint64_t refreshes = 0;
    uint64_t pages_cleared = 0;
  };

  CachedFile() : PageOwner(PAGE_EVICTED) {}
  ~CachedFile() override;

  void Open(const std::string& path, OpenFlags flags, const FileDescription& description = {});

  // Both answer a pinned page, and wait up to 10 seconds for the header to catch up with a page
  // that is newer. The first is shared by all readers. The second is `owner`'s own copy; a `log`
  // gets its stored image. PagedFile::ReadPage goes past the cache.
  MemPage* ReadPage(PageNumber number) {
    MemPage* page = PagePool::Instance().FindPage(number, owner_);
    if (!page) return LoadIntoCache(number);
    ++statistics_.hits;
    ++page->pin_count;
    return page;
  }
  MemPage* ReadPageForWriting(PageNumber number, OwnerId owner, TransactionLog* log);

  // Reads the change block, drops the pages that have changed and answers the stamp.
  uint32_t Refresh();

  // These three are as of the last refresh.
  uint32_t Stamp() const { return changes_.Stamp(); }
  const IdValueTable& Roots() const { return roots_; }
  const ChangeBlock& Changes() const { return changes_; }

  // After a commit of our own there is no need to read back what it wrote.
  void AdoptChanges(const ChangeBlock& changes);
  void AdoptPage(PageNumber number, MemPage* page);

  void AddChangeListener(ChangeListener& listener) { listeners_.push_back(&listener); }
  void RemoveChangeListener(ChangeListener& listener);

  const Statistics& GetStatistics() const { return statistics_; }

 protected:
  // Asked on meeting a page that is newer than the header: may a commit be under way?
  virtual bool IsBeingCommitted() { return true; }

 private:
  void OnPageEvent(PageEvent, MemPage&) override { ++statistics_.pages_cleared; }

  MemPage* LoadIntoCache(PageNumber number);
  void ReadSettledPage(PageNumber number, PageBytes page);
  bool ReadRun(PageNumber number, PageBytes page);
  void CacheAhead(PageNumber number, const uint8_t* stored);

  OwnerId owner_ = COMMON_OWNER;  // Until the file is open.
  ChangeBlock changes_;
  IdValueTable roots_;
  std::vector<ChangeListener*> listeners_;
  Statistics statistics_;
  PageNumber next_in_order_ = 0;  // The page after the last one read into the cache.
  uint32_t misses_in_order_ = 0;  // Since a miss on another page than that.
  Bytes run_;                     // Pages as they are stored, read in one go.
};

}  // namespace kestrune::engine
