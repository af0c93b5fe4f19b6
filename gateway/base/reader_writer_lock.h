#pragma once

#include <condition_variable>
#include <mutex>

namespace kestrune::gateway {

// Admits any number of readers, or one writer. A writer that waits keeps new readers out.
class ReaderWriterLock {
 public:
  void AcquireRead() {
    std::unique_lock lock(state_);
    changed_.wait(lock, [this] { return !writer_waiting_; });
    ++readers_;
  }

  void ReleaseRead() {
    const std::lock_guard lock(state_);
    if (--readers_ == 0 && writer_waiting_) changed_.notify_all();
  }

  void AcquireWrite() {
    writer_.lock();
    std::unique_lock lock(state_);
    writer_waiting_ = true;
    changed_.wait(lock, [this] { return readers_ == 0; });
  }

  void ReleaseWrite() {
    {
      const std::lock_guard lock(state_);
      writer_waiting_ = false;
    }
    changed_.notify_all();
    writer_.unlock();
  }

 private:
  std::mutex writer_;
  std::mutex state_;
  std::condition_variable changed_;
  int readers_ = 0;
  bool writer_waiting_ = false;  // Or writing.
};

template <void (ReaderWriterLock::*ACQUIRE)(), void (ReaderWriterLock::*RELEASE)()>
class [[nodiscard]] SideGuard {
 public:
  explicit SideGuard(ReaderWriterLock& lock) : lock_(lock) { (lock_.*ACQUIRE)(); }
  SideGuard(const SideGuard&) = delete;
  ~SideGuard() { (lock_.*RELEASE)(); }

 private:
  ReaderWriterLock& lock_;
};

using ReaderGuard = SideGuard<&ReaderWriterLock::AcquireRead, &ReaderWriterLock::ReleaseRead>;
using WriterGuard = SideGuard<&ReaderWriterLock::AcquireWrite, &ReaderWriterLock::ReleaseWrite>;

}  // namespace kestrune::gateway
