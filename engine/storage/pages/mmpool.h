// An arena that cuts pieces from the pages of a page chain.
#pragma once

#include "engine/storage/pages/page_chain.h"
#include "engine/storage/support/engine_heap.h"

namespace kestrune::engine {

// Pieces are not aligned, and go only with the pool. Until it is attached to a store, the pool
// takes plain pages of the page pool.
class PoolAllocator final : public HeapAllocator {
 public:
  // Continues the chain at `first_page` (0: a new one) on a new page. `store` may be null.
  void Attach(PageStore* store, uint32_t first_page = 0, PageAccess access = PageAccess::WRITE,
              PageChain::Disposal disposal = PageChain::Disposal::FREE);

  // Null for 0 bytes. A piece holds at most PageChain::DATA_SIZE bytes.
  void* Allocate(size_t size) override;
  void Free(void*) override {}

  const PageChain& Chain() const { return chain_; }

 private:
  PageChain chain_;
  size_t used_ = PageChain::DATA_SIZE;  // Of the last page.
};

}  // namespace kestrune::engine
