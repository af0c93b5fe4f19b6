#include "engine/storage/pages/page_chain.h"

#include <algorithm>

#include "engine/storage/pages/damage.h"

namespace kestrune::engine {
namespace {

constexpr size_t NEXT_OFFSET = 8;
constexpr size_t LAST_OFFSET = 12;

}  // namespace

PageChain::~PageChain() { Clear(); }

void PageChain::Clear() noexcept {
  if (disposal_ == Disposal::FREE) {
    // A page that cannot be freed is left to the abort of its level.
    for (PinnedPage& page : pages_) ResultOf([&] { page.Free(); });
  }
  pages_.clear();
  pool_pages_.clear();
  data_.clear();
}

void PageChain::Load(PageStore* store, uint32_t first_page, PageAccess access, size_t minimum_pages,
                     Disposal disposal) {
  Clear();
  store_ = store;
  disposal_ = Disposal::RELEASE;  // A damaged link must not get strangers' pages freed.
  if (store && first_page != 0) {
    LoopGuard loop_guard;
    uint32_t number = first_page;
    do {
      loop_guard.Visit(number);
      const PageBytes page = pages_.emplace_back(*store, access, number).Data();
      data_.push_back(&page[DATA_OFFSET]);
      number = LoadU32(page, NEXT_OFFSET);
      CheckSound(number != 0);
    } while (number != first_page);
  }
  disposal_ = disposal;

  // A stored chain that is only read must be as long as its owner says.
  CheckSound(!store || first_page == 0 || access == PageAccess::WRITE || Count() >= minimum_pages);
  while (Count() < minimum_pages) AppendPage();
}

void PageChain::AppendPage() {
  const PageBytes page = store_ ? AppendStorePage() : pool_pages_.emplace_back().Data();
  std::ranges::fill(page.subspan(DATA_OFFSET), 0);
  data_.push_back(&page[DATA_OFFSET]);
}

PageBytes PageChain::AppendStorePage() {
  const PinnedPage& added = pages_.emplace_back(PinnedPage::New(*store_));
  const PinnedPage& first = pages_.front();
  DiskPage(added.Data()).SetKind(PageKind::NONE);
  StoreU32(added.Data(), NEXT_OFFSET, first.Number());
  StoreU32(added.Data(), LAST_OFFSET, 0);
  StoreU32(first.Data(), LAST_OFFSET, added.Number());
  if (pages_.size() > 1) StoreU32(pages_[pages_.size() - 2].Data(), NEXT_OFFSET, added.Number());
  return added.Data();
}

}  // namespace kestrune::engine
