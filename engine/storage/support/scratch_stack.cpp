/*
 * Grows the scratch stack by a page when a block does not fit, and drops pages when a release
 * reaches back past the current one.
 */
#include "engine/storage/support/scratch_stack.h"

#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {

struct ScratchStack::Page {
  Page* below;
  uint8_t* resume_top;  // The top of the page below when this one was pushed.
  alignas(HEAP_ALIGNMENT) uint8_t bytes[MAX_BLOCK];
};

ScratchStack::ScratchStack(size_t chunk_size) : heap_(HeapManager::CreateHeap(chunk_size)) {
  static_assert(sizeof(Page) == PAGE_BYTES);
  if (!heap_) throw std::bad_alloc();
  // The first page has to stay: `Allocate` tests no page pointer, and `PopPage` needs a page
  // below.
  Grow(0);
}

ScratchStack::~ScratchStack() = default;

ScratchStack& ScratchStack::Global() {
  static ScratchStack stack;
  return stack;
}

void ScratchStack::Grow(size_t size) {
  if (size > MAX_BLOCK) Raise(Message::OUT_OF_MEMORY, Site{473});
  void* room = spare_ ? std::exchange(spare_, nullptr) : heap_->Allocate(sizeof(Page));
  if (!room) Raise(Message::OUT_OF_MEMORY, Site{473});

  Page* page = static_cast<Page*>(room);
  page->below = page_;
  // A 4000-byte block leaves 80 of 4080 bytes; asking for 100 (112 aligned) then opens a new page,
  // and popping that one restores this top.
  page->resume_top = top_;
  page_ = page;
  floor_ = page->bytes;
  top_ = floor_ + MAX_BLOCK;
}

void ScratchStack::PopPage() {
  if (spare_) HeapManager::Free(spare_);
  spare_ = page_;
  page_ = spare_->below;
  top_ = spare_->resume_top;
  floor_ = page_->bytes;
}

}  // namespace kestrune::engine
