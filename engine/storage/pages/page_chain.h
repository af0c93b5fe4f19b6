#pragma once

#include <list>
#include <vector>

#include "engine/storage/pages/page_store.h"

namespace kestrune::engine {

// A growable array of pages that stay pinned for as long as the object lives. In a store they form
// a ring; without one they are plain pages of the pool.
//
//   0        8      12     16
//   | header | next | last | data ...      `last` counts only on the first page
class PageChain : public EngineObject {
 public:
  static constexpr size_t DATA_OFFSET = 16;
  static constexpr size_t DATA_SIZE = DISK_PAGE_SIZE - DATA_OFFSET;

  // What becomes of a store's pages when the object goes.
  enum class Disposal { RELEASE, FREE };

  PageChain() = default;
  PageChain(const PageChain&) = delete;
  PageChain& operator=(const PageChain&) = delete;
  ~PageChain() override;

  // Pins the chain that begins at `first_page` (0: an empty one), then appends pages until it has
  // `minimum_pages`. Appending and Disposal::FREE need write access. `store` may be null.
  void Load(PageStore* store, uint32_t first_page, PageAccess access, size_t minimum_pages = 0,
            Disposal disposal = Disposal::RELEASE);

  // Adds a page of zeros.
  void AppendPage();

  // What the owner keeps in order to load the chain again; 0 while it is empty.
  uint32_t FirstPage() const { return pages_.empty() ? 0 : pages_.front().Number(); }

  size_t Count() const { return data_.size(); }

  // The DATA_SIZE bytes of a page. Throws OutOfBounds past the last one.
  ByteSpan Data(size_t index) const {
    if (index >= data_.size()) ThrowOutOfBounds();
    return {data_[index], DATA_SIZE};
  }

 private:
  void Clear() noexcept;
  PageBytes AppendStorePage();

  PageStore* store_ = nullptr;
  Disposal disposal_ = Disposal::RELEASE;
  std::vector<PinnedPage> pages_;
  std::list<PoolPageBuffer> pool_pages_;
  std::vector<uint8_t*> data_;
};

}  // namespace kestrune::engine
