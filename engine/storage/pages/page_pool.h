// All page memory of the engine, and the cache of file pages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/storage/pages/disk_page.h"
#include "engine/storage/support/engine_object.h"
#include "engine/storage/support/heap_manager.h"

namespace kestrune::engine {

using OwnerId = uint16_t;

// The owner of pages that belong to no file or store. It always exists and has no object.
inline constexpr OwnerId COMMON_OWNER = 0;

// A page in memory. Users raise `pin_count` themselves and lower it with `ReleasePage`; `flags`,
// and `key` while the page is not cached, are the owner's. The links are the pool's.
struct MemPage {
  bool IsCached() const { return lru_next != nullptr; }

  uint32_t pin_count = 0;
  uint32_t key = 0;  // Of a cached page: its number in the file.
  MemPage* lru_next = nullptr;
  MemPage* lru_previous = nullptr;
  MemPage* owner_next = nullptr;
  MemPage* owner_previous = nullptr;
  MemPage* hash_link = nullptr;  // While the page is not cached its owner may use this too.
  uint16_t flags = 0;
  OwnerId owner = COMMON_OWNER;
  bool discarded = false;  // To be freed by its last release.
  alignas(HEAP_ALIGNMENT) std::array<uint8_t, DISK_PAGE_SIZE> data;
};

struct PageInfo {
  OwnerId owner = COMMON_OWNER;
  uint16_t flags = 0;
  MemPage* hash_link = nullptr;
  uint32_t key = 0;
};

enum PageEvent : uint16_t { PAGE_EVICTED = 1, PAGE_WRITE_BACK = 2, PAGE_FREED = 4 };

// Told what happens to the pages of an owner slot, for the events in its mask.
class PageOwner {
 public:
  explicit PageOwner(uint16_t event_mask) : event_mask_(event_mask) {}

  bool Wants(PageEvent event) const { return (event_mask_ & event) != 0; }
  virtual void OnPageEvent(PageEvent event, MemPage& page) = 0;

 protected:
  ~PageOwner() = default;

 private:
  uint16_t event_mask_;
};

// There is one pool at a time: the engine makes it at its first start and deletes it at its last
// stop, after every file and store.
class PagePool : public EngineObject {
 public:
  static constexpr size_t OWNER_COUNT = 255;
  static constexpr size_t BUCKET_COUNT = 1024;

  // Takes the cache limit from the registry.
  PagePool();
  explicit PagePool(size_t page_limit);
  PagePool(const PagePool&) = delete;
  PagePool& operator=(const PagePool&) = delete;
  ~PagePool() override;

  static PagePool& Instance() { return *instance_; }

  // Raises "out of memory" when all slots are taken.
  OwnerId AllocOwner();
  // Frees the pages that the owner still has.
  void FreeOwner(OwnerId owner);
  void SetOwnerObject(OwnerId owner, PageOwner* object);
  void FreeOwnerPages(OwnerId owner);
  // Tells the owner's object PAGE_WRITE_BACK for each page. It may free any page or give it away.
  // Kept: the pool's published interface has it, though no owner asks for it today.
  void FlushOwnerPages(OwnerId owner);

  // An unpinned page whose data is not initialised. Raises "out of memory".
  MemPage* AllocPage(OwnerId owner);
  void FreePage(MemPage* page);
  // Frees the page now or, if it is pinned, at its last release. Its owner no longer has it.
  void DiscardPage(MemPage* page);

  // Unpins. Answers null if that left the page to the cache or freed a discarded one.
  MemPage* ReleasePage(MemPage* page) {
    if (--page->pin_count > 0) return page;
    return OnUnpinned(page);
  }

  // Kept with SetPageInfo: the pool's published interface has the pair.
  static PageInfo GetPageInfo(const MemPage* page);
  // The page must not be cached. It moves to the list of the owner given.
  void SetPageInfo(MemPage* page, const PageInfo& info);

  MemPage* FindPage(uint32_t key, OwnerId owner) const {
    MemPage* page = buckets_[key % BUCKET_COUNT];
    while (page && (page->key != key || page->owner != owner)) page = page->hash_link;
    return page;
  }
  void InsertPage(uint32_t key, MemPage* page);
  // Takes the page out of the cache; it stays with its owner.
  void RemovePage(MemPage* page);
  // Discards the owner's pages in one bucket, and answers how many there were.
  size_t DropBucketPages(size_t bucket, OwnerId owner);
  // Frees unpinned pages, least recently used first, while the cache is over its limit.
  void EvictLru();

  size_t PageLimit() const { return page_limit_; }
  size_t CachedPageCount() const { return cached_count_; }
  size_t PageCount() const;
  size_t PinnedPageCount() const;

 private:
  struct OwnerSlot {
    bool in_use = false;
    PageOwner* object = nullptr;
    size_t page_count = 0;
    MemPage* pages = nullptr;
    MemPage* next_to_flush = nullptr;
  };

  MemPage* OnUnpinned(MemPage* page);
  void Tell(PageEvent event, MemPage* page);
  void LinkToOwner(MemPage* page, OwnerId owner);
  void UnlinkFromOwner(MemPage* page);
  void LinkAsNewest(MemPage* page);
  void UnlinkFromLru(MemPage* page);

  static inline PagePool* instance_ = nullptr;

  HeapManager::Owned heap_;
  size_t page_limit_;
  std::array<OwnerSlot, OWNER_COUNT> owners_;
  std::array<MemPage*, BUCKET_COUNT> buckets_{};
  MemPage* newest_ = nullptr;  // The list is circular: the page before this is the oldest.
  size_t cached_count_ = 0;
};

inline MemPage* memAllocPage(OwnerId owner) { return PagePool::Instance().AllocPage(owner); }
inline void memFreePage(MemPage* page) { PagePool::Instance().FreePage(page); }

// A pinned page of the pool, freed with its holder unless it was taken away.
class PoolPageBuffer {
 public:
  explicit PoolPageBuffer(OwnerId owner = COMMON_OWNER) : page_(memAllocPage(owner)) {
    page_->pin_count = 1;
  }
  PoolPageBuffer(const PoolPageBuffer&) = delete;
  PoolPageBuffer& operator=(const PoolPageBuffer&) = delete;
  ~PoolPageBuffer() {
    if (page_) memFreePage(page_);
  }

  PageBytes Data() const { return page_->data; }

  // The page, still pinned, is now the caller's.
  MemPage* Take() { return std::exchange(page_, nullptr); }

 private:
  MemPage* page_;
};

}  // namespace kestrune::engine
