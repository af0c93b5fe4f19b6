#pragma once

#include <vector>

#include "engine/storage/pages/id_value_table.h"
#include "engine/storage/pages/page_store.h"

namespace kestrune::engine {

// A page store that lives wholly in the page pool: the in-memory layer of an open infobase, and
// the scratch stores of queries and the reconcile.
//
// Its contents exist only while a level is open. They go when the outermost level ends, by commit
// and abort alike. A page keeps its number and its address for as long as it lives: the first
// change in a level saves an image of it, which an abort copies back.
class VersionedPageStore : public PageStore {
 public:
  VersionedPageStore();
  VersionedPageStore(const VersionedPageStore&) = delete;
  VersionedPageStore& operator=(const VersionedPageStore&) = delete;
  ~VersionedPageStore() override;

  PageRef NewPage() override;
  PageRef GetPage(PageAccess access, uint32_t number) override;
  void ReleasePage(const PageRef& ref) noexcept override;
  void FreePage(const PageRef& ref) override;
  uint32_t GetRoot(uint16_t id) override;
  bool SetRoot(uint16_t id, uint32_t value) override;
  uint16_t BeginLevel() override;
  uint16_t CommitLevel() override;
  uint16_t AbortLevel() override;
  uint32_t Stamp() const override { return counter_; }
  uint32_t RefreshStamp() override { return counter_; }
  void BeginWrite() override {}
  void SetConnectionName(std::string_view) override {}
  uint16_t ConnectionId() const override { return 0; }
  PageListener* SetPageListener(PageListener* listener) override;

  uint16_t Depth() const { return static_cast<uint16_t>(levels_.size()); }

  // The pages that have a number, and the pins that are held on pages.
  size_t PageCount() const { return slots_.size() - unused_numbers_.size(); }
  size_t PinCount() const { return pins_; }

 private:
  // What a page number stands for. The stamps are values of the level counter.
  struct Slot {
    MemPage* page = nullptr;
    uint32_t made = 0;
    uint32_t changed = 0;
  };

  // How to take back a level's first change to a page. No image means that the level made it.
  struct Undo {
    uint32_t number;
    uint32_t changed_before;
    MemPage* image;
  };

  struct Level {
    IdValueTable roots;
    uint32_t begin_stamp = 0;
    uint32_t free_chain = 0;  // Freed pages that an abort would bring back.
    size_t first_undo = 0;
  };

  Level& Innermost();
  Slot& SlotOf(uint32_t number) { return slots_[number - 1]; }
  PageRef Pin(uint32_t number);
  void SaveImage(uint32_t number);
  void Restore(const Undo& undo);
  void HandUndosToParent(const Level& level, const Level& parent);
  void DropFreeChain(Level& level);
  void DropPage(uint32_t number);
  void DropEverything();

  OwnerId owner_;
  uint32_t counter_ = 0;
  size_t pins_ = 0;
  std::vector<Slot> slots_;
  std::vector<uint32_t> unused_numbers_;
  std::vector<Level> levels_;
  std::vector<Undo> undos_;
  PageListener* listener_ = nullptr;
};

}  // namespace kestrune::engine
