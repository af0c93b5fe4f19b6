#include "engine/storage/pages/versioned_page_store.h"

#include "engine/storage/pages/damage.h"

namespace kestrune::engine {
namespace {

constexpr size_t MAX_DEPTH = 254;

}  // namespace

VersionedPageStore::VersionedPageStore() : owner_(PagePool::Instance().AllocOwner()) {}

VersionedPageStore::~VersionedPageStore() {
  DropEverything();
  PagePool::Instance().FreeOwner(owner_);
}

VersionedPageStore::Level& VersionedPageStore::Innermost() {
  if (levels_.empty()) Throw(IMPOSSIBLE_ARGUMENT);
  return levels_.back();
}

PageRef VersionedPageStore::Pin(uint32_t number) {
  MemPage* page = SlotOf(number).page;
  ++page->pin_count;
  ++pins_;
  return {page, number, page->data.data(), owner_};
}

PageRef VersionedPageStore::NewPage() {
  Level& level = Innermost();
  if (level.free_chain != 0) {
    const PageRef ref = GetPage(PageAccess::WRITE, level.free_chain);
    level.free_chain = DiskPage(ref.page->data).NextFree();
    return ref;
  }

  if (unused_numbers_.empty()) {
    slots_.emplace_back();
    unused_numbers_.push_back(static_cast<uint32_t>(slots_.size()));
  }
  const uint32_t number = unused_numbers_.back();
  // The end of the outermost level takes every page anyway.
  if (Depth() > 1) undos_.push_back({number, 0, nullptr});
  MemPage* page = memAllocPage(owner_);
  unused_numbers_.pop_back();

  page->data.fill(0);
  DiskPage(page->data).SetStamp(counter_);
  SlotOf(number) = {page, counter_, counter_};
  return Pin(number);
}

PageRef VersionedPageStore::GetPage(PageAccess access, uint32_t number) {
  // The listener goes first, so that no pin is lost if it throws.
  if (listener_) listener_->OnPageAccess();
  CheckSound(number != 0 && number <= slots_.size() && SlotOf(number).page);
  if (access == PageAccess::WRITE && SlotOf(number).changed < Innermost().begin_stamp) {
    SaveImage(number);
  }
  return Pin(number);
}

void VersionedPageStore::SaveImage(uint32_t number) {
  Slot& slot = SlotOf(number);
  PoolPageBuffer buffer(owner_);
  Undo& undo = undos_.emplace_back(Undo{number, slot.changed, nullptr});
  undo.image = buffer.Take();
  undo.image->pin_count = 0;
  undo.image->data = slot.page->data;
  slot.changed = counter_;
  DiskPage(slot.page->data).SetStamp(counter_);
}

void VersionedPageStore::ReleasePage(const PageRef& ref) noexcept {
  --pins_;
  PagePool::Instance().ReleasePage(ref.page);
}

void VersionedPageStore::FreePage(const PageRef& ref) {
  ReleasePage(ref);
  Level& level = Innermost();
  const Slot& slot = SlotOf(ref.number);
  if (slot.made >= level.begin_stamp) return DropPage(ref.number);

  // An abort would bring the page back, so it keeps its number.
  if (slot.changed < level.begin_stamp) SaveImage(ref.number);
  DiskPage page(slot.page->data);
  page.SetKind(PageKind::FREE);
  page.SetNextFree(std::exchange(level.free_chain, ref.number));
}

// A reader that still pins the page keeps its memory until it lets go.
void VersionedPageStore::DropPage(uint32_t number) {
  PagePool::Instance().DiscardPage(std::exchange(SlotOf(number).page, nullptr));
  unused_numbers_.push_back(number);
}

uint32_t VersionedPageStore::GetRoot(uint16_t id) {
  return levels_.empty() ? 0 : levels_.back().roots.Get(id).value_or(0);
}

bool VersionedPageStore::SetRoot(uint16_t id, uint32_t value) {
  return Innermost().roots.Set(id, value);
}

uint16_t VersionedPageStore::BeginLevel() {
  if (Depth() == MAX_DEPTH) Raise(Message::OUT_OF_MEMORY, Site{352});
  levels_.push_back(levels_.empty() ? Level{} : levels_.back());
  levels_.back().begin_stamp = ++counter_;
  levels_.back().first_undo = undos_.size();
  return Depth();
}

uint16_t VersionedPageStore::CommitLevel() {
  if (Depth() <= 1) return AbortLevel();
  const Level& level = levels_.back();
  Level& parent = levels_[Depth() - 2];
  HandUndosToParent(level, parent);
  parent.roots = level.roots;
  parent.free_chain = level.free_chain;
  levels_.pop_back();
  if (Depth() == 1) DropFreeChain(parent);
  return Depth();
}

// The parent needs an image only of a page that it has neither made nor changed itself, and the
// outermost level needs nothing.
void VersionedPageStore::HandUndosToParent(const Level& level, const Level& parent) {
  const bool into_outermost = &parent == &levels_.front();
  size_t kept = level.first_undo;
  for (size_t i = level.first_undo; i < undos_.size(); ++i) {
    const Undo undo = undos_[i];
    if (undo.image && undo.changed_before >= parent.begin_stamp) {
      memFreePage(undo.image);
    } else if (!into_outermost) {
      undos_[kept++] = undo;
    }
  }
  undos_.resize(kept);
}

void VersionedPageStore::DropFreeChain(Level& level) {
  while (const uint32_t number = level.free_chain) {
    level.free_chain = DiskPage(SlotOf(number).page->data).NextFree();
    DropPage(number);
  }
}

uint16_t VersionedPageStore::AbortLevel() {
  if (Depth() <= 1) {
    DropEverything();
    return 0;
  }
  for (; undos_.size() > levels_.back().first_undo; undos_.pop_back()) Restore(undos_.back());
  levels_.pop_back();
  return Depth();
}

void VersionedPageStore::Restore(const Undo& undo) {
  Slot& slot = SlotOf(undo.number);
  if (undo.image) {
    slot.page->data = undo.image->data;
    slot.changed = undo.changed_before;
    memFreePage(undo.image);
  } else if (slot.page) {  // Unless the level that made it has freed it again.
    DropPage(undo.number);
  }
}

void VersionedPageStore::DropEverything() {
  for (const Undo& undo : undos_) {
    if (undo.image) memFreePage(undo.image);
  }
  for (const Slot& slot : slots_) {
    if (slot.page) PagePool::Instance().DiscardPage(slot.page);
  }
  undos_.clear();
  slots_.clear();
  unused_numbers_.clear();
  levels_.clear();
}

PageListener* VersionedPageStore::SetPageListener(PageListener* listener) {
  return std::exchange(listener_, listener);
}

}  // namespace kestrune::engine
