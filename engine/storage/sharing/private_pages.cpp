/*
 * Maps page numbers to uncommitted pages and keeps a stack of savepoints, in which FindForWriting
 * and Add note how each page stood before its first change. RollBackToSavepoint undoes the newest
 * from those notes, and ReleaseSavepoint folds it into the one below.
 */
#include "engine/storage/sharing/private_pages.h"

#include <algorithm>

namespace kestrune::engine {

OwnerId PrivatePages::Owner() {
  if (owner_ == COMMON_OWNER) owner_ = PagePool::Instance().AllocOwner();
  return owner_;
}

MemPage* PrivatePages::FindForWriting(PageNumber number) {
  MemPage* page = Find(number);
  // Only the first write since the savepoint takes an image; a later one would capture data
  // already changed.
  if (page && !savepoints_.empty() && !savepoints_.back().contains(number)) {
    savepoints_.back().emplace(number, std::make_unique<PageImage>(page->data));
  }
  return page;
}

void PrivatePages::Add(PageNumber number, MemPage* page) {
  // The null image tells a rollback to drop the page instead of restoring it.
  if (!savepoints_.empty()) savepoints_.back().emplace(number, nullptr);
  pages_.emplace(number, page);
}

std::vector<std::pair<PageNumber, MemPage*>> PrivatePages::InFileOrder() const {
  std::vector<std::pair<PageNumber, MemPage*>> pages(pages_.begin(), pages_.end());
  std::ranges::sort(pages);
  return pages;
}

void PrivatePages::Forget() {
  savepoints_.clear();
  if (!pages_.empty()) pages_ = decltype(pages_)();
  if (owner_ != COMMON_OWNER) PagePool::Instance().FreeOwner(std::exchange(owner_, COMMON_OWNER));
}

void PrivatePages::Discard() {
  // The pool must discard the pages first, for Forget only drops the pointers to them.
  for (const auto& [number, page] : pages_) PagePool::Instance().DiscardPage(page);
  Forget();
}

void PrivatePages::ReleaseSavepoint() {
  // Where both have an image of a page, the older savepoint keeps its own.
  if (savepoints_.size() > 1) savepoints_.end()[-2].merge(savepoints_.back());
  savepoints_.pop_back();
}

void PrivatePages::RollBackToSavepoint() {
  for (const auto& [number, image] : savepoints_.back()) {
    MemPage* page = Find(number);
    if (!page) continue;
    if (image) {
      page->data = *image;
    } else {
      pages_.erase(number);
      PagePool::Instance().DiscardPage(page);
    }
  }
  savepoints_.pop_back();
}

}  // namespace kestrune::engine
