/*
 * Cuts pieces one after another from the last page of the chain by advancing `used_`. Attaching
 * marks that page as full, so the next piece starts a new page and leaves stored data alone.
 */
#include "engine/storage/pages/mmpool.h"

#include "engine/storage/support/trace.h"

namespace kestrune::engine {

void PoolAllocator::Attach(PageStore* store, uint32_t first_page, PageAccess access,
                           PageChain::Disposal disposal) {
  used_ = PageChain::DATA_SIZE;
  chain_.Load(store, first_page, access, 0, disposal);
}

void* PoolAllocator::Allocate(size_t size) {
  if (size == 0) return nullptr;
  if (size > PageChain::DATA_SIZE) ThrowTraced("mmpool", __LINE__, IMPOSSIBLE_ARGUMENT);
  // A piece does not span pages: with 4000 of 4080 bytes used, a request for 100 starts a new page
  // and the last 80 stay unused.
  if (used_ + size > PageChain::DATA_SIZE) {
    if (ResultOf([this] { chain_.AppendPage(); }) != 0) Raise(Message::OUT_OF_MEMORY, Site{86});
    used_ = 0;
  }
  uint8_t* piece = &chain_.Data(chain_.Count() - 1)[used_];
  used_ += size;
  return piece;
}

}  // namespace kestrune::engine
