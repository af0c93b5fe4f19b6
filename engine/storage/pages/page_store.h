// The page interface of one layer of an infobase. Trees, page chains and virtual blocks get, make
// and free their pages only through it, and never learn whether they lie in a file or in memory.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/storage/pages/disk_page.h"
#include "engine/storage/pages/page_pool.h"
#include "engine/storage/pages/stored_form.h"
#include "engine/storage/support/engine_object.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {

// Ids in a store's root table. Any other id is a record type, and names the root of its B+tree.
inline constexpr uint16_t ROOT_FREE_PAGES = 22;
inline constexpr uint16_t ROOT_NEXT_UNUSED_PAGE = 24;
inline constexpr uint16_t ROOT_VIRTUAL_PAGES = 28;  // Plus the block category.

enum class PageAccess : uint16_t { READ = 0, WRITE = 2 };

// One pin on one page.
struct PageRef {
  MemPage* page = nullptr;
  uint32_t number = 0;
  uint8_t* data = nullptr;  // DISK_PAGE_SIZE bytes.
  OwnerId owner = COMMON_OWNER;
};

// Told of every page that a store hands out, so that long work can report its progress.
class PageListener {
 public:
  virtual void OnPageAccess() = 0;

 protected:
  ~PageListener() = default;
};

class PageStore : public EngineObject {
 public:
  // A new page, pinned for writing. Its contents are unspecified.
  virtual PageRef NewPage() = 0;

  // Pins a page. A page pinned for writing may be a copy, under the same number: a pin taken
  // earlier for reading need not see the change.
  virtual PageRef GetPage(PageAccess access, uint32_t number) = 0;

  virtual void ReleasePage(const PageRef& ref) noexcept = 0;

  // Frees a page that is pinned for writing. The pin is given up, even if this fails.
  virtual void FreePage(const PageRef& ref) = 0;

  // A value of the root table, or 0 when the id is absent.
  virtual uint32_t GetRoot(uint16_t id) = 0;

  // Returns whether the value changed.
  virtual bool SetRoot(uint16_t id, uint32_t value) = 0;

  // Nested units of work. Each returns the depth after it.
  virtual uint16_t BeginLevel() = 0;
  virtual uint16_t CommitLevel() = 0;
  virtual uint16_t AbortLevel() = 0;

  // The version that the store shows. RefreshStamp first reads it again from its source.
  virtual uint32_t Stamp() const = 0;
  virtual uint32_t RefreshStamp() = 0;

  // Makes the store ready to change its file. The first change does so by itself.
  virtual void BeginWrite() = 0;

  virtual void SetConnectionName(std::string_view name) = 0;

  // 0 for a store without a connection.
  virtual uint16_t ConnectionId() const = 0;

  // Returns the listener before it. Null is none.
  virtual PageListener* SetPageListener(PageListener* listener) = 0;

  // How the records in this store are packed. A file's transaction starts with the file's own;
  // a layer above another file takes that of the bottom file.
  StoredForm Form() const { return form_; }
  void SetForm(StoredForm form) { form_ = form; }

 private:
  StoredForm form_;
};

// Holds a pin and gives it back on every way out.
class PinnedPage {
 public:
  PinnedPage() = default;
  PinnedPage(PageStore& store, PageAccess access, uint32_t number)
      : store_(&store), ref_(store.GetPage(access, number)) {}
  // Member by member: these run for every record that a scan opens.
  PinnedPage(PinnedPage&& other) noexcept : store_(other.store_), ref_(other.ref_) {
    other.ref_ = {};
  }
  PinnedPage& operator=(PinnedPage&& other) noexcept {
    if (this == &other) return *this;
    Release();
    store_ = other.store_;
    ref_ = other.ref_;
    other.ref_ = {};
    return *this;
  }
  ~PinnedPage() { Release(); }

  static PinnedPage New(PageStore& store) { return PinnedPage(store, store.NewPage()); }

  explicit operator bool() const { return ref_.data != nullptr; }

  // 0 when no page is held.
  uint32_t Number() const { return ref_.number; }

  // The whole page, header included. It may be changed only if it was pinned for writing.
  PageBytes Data() const { return PageBytes(ref_.data, DISK_PAGE_SIZE); }

  void Release() noexcept {
    if (*this) store_->ReleasePage(std::exchange(ref_, {}));
  }

  // Gives the page, which is pinned for writing, back to the store's free pages.
  void Free() { store_->FreePage(std::exchange(ref_, {})); }

 private:
  PinnedPage(PageStore& store, const PageRef& ref) : store_(&store), ref_(ref) {}

  PageStore* store_ = nullptr;
  PageRef ref_;
};

// Begins a level, and aborts it on the way out unless it was committed or kept.
class LevelGuard {
 public:
  explicit LevelGuard(PageStore& store) : store_(&store) { store.BeginLevel(); }
  LevelGuard(LevelGuard&& other) noexcept : store_(std::exchange(other.store_, nullptr)) {}
  LevelGuard& operator=(LevelGuard&&) = delete;

  // A failure to abort is dropped here, in favour of the one that is being unwound.
  ~LevelGuard();

  // If the commit fails, the level is still open and still guarded.
  void Commit() {
    store_->CommitLevel();
    store_ = nullptr;
  }

  // Aborts now, and reports a failure.
  void Abort() { std::exchange(store_, nullptr)->AbortLevel(); }

  // Leaves the level open for someone else to end.
  void Keep() { store_ = nullptr; }

 private:
  PageStore* store_;
};

}  // namespace kestrune::engine
