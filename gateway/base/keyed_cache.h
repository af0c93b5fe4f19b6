#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "gateway/base/reader_writer_lock.h"

namespace kestrune::gateway {

// The last few entries that were made, for any thread to find. An entry is in use while somebody
// holds a pointer to it, and tells by `Matches(key)` whether it is the one wanted.
template <typename Entry>
class KeyedCache {
 public:
  explicit KeyedCache(size_t limit) : limit_(limit) {}

  // Finding an entry does not make it younger.
  template <typename Key>
  std::shared_ptr<Entry> Find(const Key& key) {
    const ReaderGuard guard(lock_);
    for (const std::shared_ptr<Entry>& entry : entries_) {
      if (entry->Matches(key)) return entry;
    }
    return nullptr;
  }

  // Makes room by evicting the oldest. While that one is in use the cache grows past its limit;
  // a later insertion brings it back.
  void Insert(std::shared_ptr<Entry> entry) {
    std::vector<std::shared_ptr<Entry>> evicted;  // Destroyed when the lock is free again.
    const WriterGuard guard(lock_);
    while (entries_.size() >= limit_ && entries_.front().use_count() == 1) {
      evicted.push_back(std::move(entries_.front()));
      entries_.pop_front();
    }
    entries_.push_back(std::move(entry));
  }

 private:
  const size_t limit_;
  ReaderWriterLock lock_;
  std::deque<std::shared_ptr<Entry>> entries_;  // The oldest first.
};

}  // namespace kestrune::gateway
