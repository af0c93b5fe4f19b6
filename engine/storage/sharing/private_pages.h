#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/storage/pages/page_pool.h"

namespace kestrune::engine {

// The pages that a transaction has changed and not yet committed. They are never evicted, and can
// be taken back to a savepoint.
class PrivatePages {
 public:
  PrivatePages() = default;
  PrivatePages(const PrivatePages&) = delete;
  PrivatePages& operator=(const PrivatePages&) = delete;
  ~PrivatePages() { Discard(); }

  bool IsEmpty() const { return pages_.empty(); }
  size_t Count() const { return pages_.size(); }

  // The page owner to allocate for. Its slot is held only while there are pages.
  OwnerId Owner();

  // Null if the page is not private.
  MemPage* Find(PageNumber number) const {
    if (pages_.empty()) return nullptr;
    const auto entry = pages_.find(number);
    return entry == pages_.end() ? nullptr : entry->second;
  }
  MemPage* FindForWriting(PageNumber number);
  void Add(PageNumber number, MemPage* page);

  std::vector<std::pair<PageNumber, MemPage*>> InFileOrder() const;

  // After a commit, when the pages have gone to the cache.
  void Forget();
  void Discard();

  void PushSavepoint() { savepoints_.emplace_back(); }
  void ReleaseSavepoint();
  void RollBackToSavepoint();

 private:
  // What each page held before its first change since the savepoint; null if it was not private.
  using Savepoint = std::map<PageNumber, std::unique_ptr<PageImage>>;

  OwnerId owner_ = COMMON_OWNER;
  std::unordered_map<PageNumber, MemPage*> pages_;
  std::vector<Savepoint> savepoints_;
};

}  // namespace kestrune::engine
