/*
 * Tracks each page in its owner's list and, while it is cached, also in a hash bucket chosen by
 * its key and in a circular list ordered by use. Allocation enters a page only in the owner's
 * list; `InsertPage` adds the other two links, `RemovePage` undoes them, and `FreePage` undoes all
 * three. Releasing the last pin makes a cached page the newest, and eviction starts from the
 * oldest. Owner objects hear of an event while the page is still linked.
 */
#include "engine/storage/pages/page_pool.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/storage/support/errmsg.h"
#include "engine/storage/support/trace.h"
#include "platform/system/registry.h"

namespace kestrune::engine {
namespace {

constexpr size_t DEFAULT_CACHE_BYTES = 4194304;
constexpr size_t MIN_CACHE_BYTES = 2097152;
constexpr size_t MAX_SETTING_LENGTH = 15;

// The result is in pages: the default of 4194304 bytes gives 1024, and the minimum gives 512. Text
// that is not a number parses as 0 and so also gives 512, while a missing or overlong value gives
// a limit of 0.
size_t ConfiguredPageLimit() {
  const platform::RegistryKey key(platform::RegistryRoot::LOCAL_MACHINE,
                                  "Software\\Kestrune\\Server\\Cache");
  if (!key.Exists()) {
    key.Write("Bytes", std::to_string(DEFAULT_CACHE_BYTES));
    return DEFAULT_CACHE_BYTES / DISK_PAGE_SIZE;
  }
  const auto setting = key.Read("Bytes");
  // Fifteen digits fit a long long, so `atoll` cannot overflow.
  if (!setting || setting->size() > MAX_SETTING_LENGTH) return 0;
  return std::max<long long>(std::atoll(setting->c_str()), MIN_CACHE_BYTES) / DISK_PAGE_SIZE;
}

void TraceLeak(size_t owner) { Trace(TRACE_MEM_PAGE, "Owner %zu Page Alloc Leak\r\n", owner); }

}  // namespace

PagePool::PagePool() : PagePool(ConfiguredPageLimit()) {}

// With one page to a chunk nothing fragments, and a freed page goes back to the system.
PagePool::PagePool(size_t page_limit)
    : heap_(HeapManager::CreateHeap(sizeof(MemPage))), page_limit_(page_limit) {
  if (!heap_) Raise(Message::OUT_OF_MEMORY, Site{117});
  // Taking slot 0 here keeps `AllocOwner` from handing it out, which leaves 254 slots for others.
  owners_[COMMON_OWNER].in_use = true;
  instance_ = this;
}

PagePool::~PagePool() {
  for (size_t owner = 0; owner < OWNER_COUNT; ++owner) {
    if (owners_[owner].page_count > 0) TraceLeak(owner);
  }
  if (instance_ == this) instance_ = nullptr;
}

OwnerId PagePool::AllocOwner() {
  const auto slot = std::ranges::find(owners_, false, &OwnerSlot::in_use);
  if (slot == owners_.end()) Raise(Message::OUT_OF_MEMORY, Site{352});
  slot->in_use = true;
  return static_cast<OwnerId>(slot - owners_.begin());
}

void PagePool::FreeOwner(OwnerId owner) {
  if (owners_[owner].page_count > 0) TraceLeak(owner);
  FreeOwnerPages(owner);
  // Resetting the slot also drops its object and flush position. The common slot stays in use.
  owners_[owner] = {.in_use = owner == COMMON_OWNER};
}

void PagePool::SetOwnerObject(OwnerId owner, PageOwner* object) { owners_[owner].object = object; }

// `FreePage` unlinks the head each time, so the loop ends when the list is empty. Pins are not
// looked at.
void PagePool::FreeOwnerPages(OwnerId owner) {
  while (MemPage* page = owners_[owner].pages) FreePage(page);
}

void PagePool::FlushOwnerPages(OwnerId owner) {
  OwnerSlot& slot = owners_[owner];
  for (MemPage* page = slot.pages; page; page = slot.next_to_flush) {
    // The next page is kept in the slot, not in a local, because the callback may free that page
    // too; `UnlinkFromOwner` then moves the position on.
    slot.next_to_flush = page->owner_next;
    Tell(PAGE_WRITE_BACK, page);
  }
}

MemPage* PagePool::AllocPage(OwnerId owner) {
  void* room = heap_->Allocate(sizeof(MemPage));
  if (!room) {
    EvictLru();
    room = heap_->Allocate(sizeof(MemPage));
  }
  if (!room) Raise(Message::OUT_OF_MEMORY, Site{473});
  MemPage* page = ::new (room) MemPage;
  LinkToOwner(page, owner);
  Trace(TRACE_MEM_PAGE, "memAllocPage => page:%p, owner:%d\r\n", room, owner);
  return page;
}

void PagePool::FreePage(MemPage* page) {
  // The owner is told first, while the page's key, flags and links are still intact.
  Tell(PAGE_FREED, page);
  RemovePage(page);
  UnlinkFromOwner(page);
  Trace(TRACE_MEM_PAGE, "memFreePage => page:%p\r\n", static_cast<void*>(page));
  HeapManager::Free(page);
}

void PagePool::DiscardPage(MemPage* page) {
  if (page->pin_count == 0) return FreePage(page);
  // A pinned page leaves the cache and its owner at once, so `FindPage` no longer returns it and
  // freeing the owner's pages does not pull it from under its user. When it is freed later, the
  // event goes to the common slot, not to the former owner.
  RemovePage(page);
  UnlinkFromOwner(page);
  LinkToOwner(page, COMMON_OWNER);
  page->discarded = true;
}

// Runs when the pin count reaches 0. An uncached page is returned because its caller must still
// decide what becomes of it; a cached one stays and becomes the newest.
MemPage* PagePool::OnUnpinned(MemPage* page) {
  if (page->discarded) {
    FreePage(page);
  } else if (!page->IsCached()) {
    return page;
  } else if (page != newest_) {
    UnlinkFromLru(page);
    LinkAsNewest(page);
  }
  return nullptr;
}

PageInfo PagePool::GetPageInfo(const MemPage* page) {
  return {page->owner, page->flags, page->hash_link, page->key};
}

void PagePool::SetPageInfo(MemPage* page, const PageInfo& info) {
  // The list changes only with the owner; `UnlinkFromOwner` needs the old owner still in the page
  // to find the right slot.
  if (info.owner != page->owner) {
    UnlinkFromOwner(page);
    LinkToOwner(page, info.owner);
  }
  page->flags = info.flags;
  page->hash_link = info.hash_link;
  page->key = info.key;
}

// Duplicates are not checked for: the page goes to the head of its bucket, so `FindPage` meets it
// before an older one with the same key and owner. Key 1030 falls in bucket 6.
void PagePool::InsertPage(uint32_t key, MemPage* page) {
  page->key = key;
  page->hash_link = std::exchange(buckets_[key % BUCKET_COUNT], page);
  // Counting the page before evicting makes room for it: at a limit of 1024 with 1024 cached, the
  // count becomes 1025 and one old page goes. Linking it afterwards keeps it out of that walk,
  // even if it is unpinned.
  ++cached_count_;
  EvictLru();
  LinkAsNewest(page);
}

void PagePool::RemovePage(MemPage* page) {
  if (!page->IsCached()) return;
  // `link` points at the pointer that leads to the page, so the bucket head and a middle link are
  // handled alike. The search relies on `key` being unchanged since insertion.
  MemPage** link = &buckets_[page->key % BUCKET_COUNT];
  while (*link != page) link = &(*link)->hash_link;
  *link = std::exchange(page->hash_link, nullptr);
  UnlinkFromLru(page);
  --cached_count_;
}

size_t PagePool::DropBucketPages(size_t bucket, OwnerId owner) {
  size_t count = 0;
  for (MemPage* next = buckets_[bucket]; next;) {
    // The successor is read first, since discarding the page clears its `hash_link` or frees it.
    MemPage* page = std::exchange(next, next->hash_link);
    if (page->owner != owner) continue;
    DiscardPage(page);
    ++count;
  }
  return count;
}

void PagePool::EvictLru() {
  MemPage* page = newest_ ? newest_->lru_previous : nullptr;
  while (page && cached_count_ > page_limit_) {
    // `lru_previous` leads from older to newer, and from the newest round to the oldest, so the
    // walk must stop at `newest_`. Pinned pages are passed over, and the cache may stay above its
    // limit because of them.
    MemPage* newer = page == newest_ ? nullptr : page->lru_previous;
    if (page->pin_count == 0) {
      Tell(PAGE_EVICTED, page);
      FreePage(page);
    }
    page = newer;
  }
}

size_t PagePool::PageCount() const {
  size_t count = 0;
  for (const OwnerSlot& slot : owners_) count += slot.page_count;
  return count;
}

// Discarded pages that are still pinned count too, under the common owner.
size_t PagePool::PinnedPageCount() const {
  size_t count = 0;
  for (const OwnerSlot& slot : owners_) {
    for (const MemPage* page = slot.pages; page; page = page->owner_next) {
      count += page->pin_count > 0;
    }
  }
  return count;
}

void PagePool::Tell(PageEvent event, MemPage* page) {
  PageOwner* object = owners_[page->owner].object;
  if (object && object->Wants(event)) object->OnPageEvent(event, *page);
}

void PagePool::LinkToOwner(MemPage* page, OwnerId owner) {
  OwnerSlot& slot = owners_[owner];
  page->owner = owner;
  page->owner_previous = nullptr;
  page->owner_next = slot.pages;
  if (slot.pages) slot.pages->owner_previous = page;
  slot.pages = page;
  ++slot.page_count;
}

void PagePool::UnlinkFromOwner(MemPage* page) {
  OwnerSlot& slot = owners_[page->owner];
  // Keeps a running flush from stepping onto a page that has left the list.
  if (slot.next_to_flush == page) slot.next_to_flush = page->owner_next;
  (page->owner_previous ? page->owner_previous->owner_next : slot.pages) = page->owner_next;
  if (page->owner_next) page->owner_next->owner_previous = page->owner_previous;
  --slot.page_count;
}

// The new page goes between the oldest and the former newest, which closes the circle. In an empty
// list it points to itself both ways.
void PagePool::LinkAsNewest(MemPage* page) {
  page->lru_next = newest_ ? newest_ : page;
  page->lru_previous = newest_ ? newest_->lru_previous : page;
  page->lru_previous->lru_next = page;
  page->lru_next->lru_previous = page;
  newest_ = page;
}

void PagePool::UnlinkFromLru(MemPage* page) {
  // A page that is its own successor is the last one, so the list becomes empty.
  if (newest_ == page) newest_ = page->lru_next == page ? nullptr : page->lru_next;
  page->lru_previous->lru_next = page->lru_next;
  page->lru_next->lru_previous = page->lru_previous;
  // Null links are what `IsCached` tests, so this also marks the page as uncached.
  page->lru_next = page->lru_previous = nullptr;
}

}  // namespace kestrune::engine
