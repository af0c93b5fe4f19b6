#pragma once

#include <mutex>

#include "engine/storage/support/init_chain.h"

namespace kestrune::engine {

// The init chains of a program with threads: one run for the process, and one for each thread.
// The policy makes and frees the calling thread's own data:
//
//   static bool CreateThreadBlock();
//   static void FreeThreadBlock();
template <typename Policy>
class ThreadedInit {
 public:
  static inline constinit InitChain process_chain;
  static inline constinit InitChain thread_chain;

  // On the main thread, before any other starts.
  static int InitProcess() {
    if (process_started_) return INIT_SUCCEEDED;
    const int result = InitThread();
    if (result != INIT_SUCCEEDED) return result;
    process_started_ = true;
    return RunInitChain(process_chain);
  }

  static void TermProcess() {
    if (!process_started_) return;
    process_started_ = false;
    RunTermChain(process_chain);
    TermThread();
  }

  static int InitThread() {
    if (thread_started_) return INIT_SUCCEEDED;
    if (!Policy::CreateThreadBlock()) return INIT_FAILED;
    thread_started_ = true;
    const std::lock_guard lock(thread_chain_mutex_);
    thread_chain.reached = nullptr;
    const int result = RunInitChain(thread_chain);
    thread_reached_ = thread_chain.reached;
    return result;
  }

  static void TermThread() {
    if (!thread_started_) return;
    thread_started_ = false;
    {
      const std::lock_guard lock(thread_chain_mutex_);
      thread_chain.reached = thread_reached_;
      RunTermChain(thread_chain);
    }
    Policy::FreeThreadBlock();
  }

 private:
  static inline bool process_started_ = false;
  static inline std::mutex thread_chain_mutex_;
  static inline thread_local bool thread_started_ = false;
  static inline thread_local InitNode* thread_reached_ = nullptr;
};

}  // namespace kestrune::engine
