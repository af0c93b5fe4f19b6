#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "gateway/base/reader_writer_lock.h"

namespace kestrune::gateway {

// The last few entries that were made, for any thread to find. An entry is in use while somebody
// holds a pointer to it, and tells by `Matches(key)` whether it is the one wanted. A cache that is
// bounded in bytes as well asks each entry its `SizeInBytes()`.
template <typename Entry>
class KeyedCache {
 public:
  explicit KeyedCache(size_t limit, size_t byte_limit = SIZE_MAX)
      : limit_(limit), byte_limit_(byte_limit) {}

  // Finding an entry does not make it younger.
  template <typename Key>
  std::shared_ptr<Entry> Find(const Key& key) {
    const ReaderGuard guard(lock_);
    for (const std::shared_ptr<Entry>& entry : entries_) {
      if (entry->Matches(key)) return entry;
    }
    return nullptr;
  }

  // Makes room by evicting the oldest entries that are not in use, so the cache never holds more
  // than its limit and the entries in use. An entry larger than the whole cache is not kept.
  void Insert(std::shared_ptr<Entry> entry) {
    const size_t added = SizeOf(*entry);
    if (added > byte_limit_) return;
    std::vector<std::shared_ptr<Entry>> evicted;  // Destroyed when the lock is free again.
    const WriterGuard guard(lock_);
    for (auto oldest = entries_.begin(); oldest != entries_.end() && IsFullFor(added);) {
      if (oldest->use_count() > 1) {
        ++oldest;
        continue;
      }
      bytes_ -= SizeOf(**oldest);
      evicted.push_back(std::move(*oldest));
      oldest = entries_.erase(oldest);
    }
    bytes_ += added;
    entries_.push_back(std::move(entry));
  }

  size_t Count() {
    const ReaderGuard guard(lock_);
    return entries_.size();
  }

  size_t Bytes() {
    const ReaderGuard guard(lock_);
    return bytes_;
  }

 private:
  static size_t SizeOf(const Entry& entry) {
    if constexpr (requires { entry.SizeInBytes(); }) {
      return entry.SizeInBytes();
    } else {
      return 0;
    }
  }

  bool IsFullFor(size_t added) const {
    return entries_.size() >= limit_ || bytes_ + added > byte_limit_;
  }

  const size_t limit_;
  const size_t byte_limit_;
  ReaderWriterLock lock_;
  std::list<std::shared_ptr<Entry>> entries_;  // The oldest first.
  size_t bytes_ = 0;
};

}  // namespace kestrune::gateway
