#include "gateway/server/gateway_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>

#include "gateway/base/gateway_error.h"
#include "gateway/base/gateway_init.h"
#include "platform/system/thread.h"

namespace kestrune::gateway {
namespace {

// Making and ending a system thread costs more than most requests, so this many wait for the next.
constexpr size_t MAX_PARKED = 32;

using ThreadListLock = std::mutex;

struct ThreadList {
  ThreadListLock mutex;
  std::condition_variable changed;
  std::list<GatewayThread*> threads;
  int count = 0;  // Of system threads, the parked ones too.
  bool stopping = false;

  std::condition_variable unpark;
  size_t parked = 0;
  std::deque<GatewayThread*> handed_over;  // Never more than are parked.
} thread_list;

// Waits for another object to run. Null when this system thread is to end.
GatewayThread* Park() {
  std::unique_lock lock(thread_list.mutex);
  if (thread_list.parked == MAX_PARKED) return nullptr;
  ++thread_list.parked;
  thread_list.unpark.wait(lock,
                          [] { return !thread_list.handed_over.empty() || thread_list.stopping; });
  --thread_list.parked;
  if (thread_list.handed_over.empty()) return nullptr;
  GatewayThread* next = thread_list.handed_over.front();
  thread_list.handed_over.pop_front();
  return next;
}

void CountEnded() {
  const std::lock_guard lock(thread_list.mutex);
  if (--thread_list.count == 0) thread_list.changed.notify_all();
}

}  // namespace

void GatewayThread::Start(GatewayThread* thread) {
  if (thread == nullptr) GatewayHeapPolicy::OnExhaustion(engine::HeapRequest::ALLOCATE);
  // It is listed and counted before it starts, so that a shut-down cannot miss it.
  std::unique_lock lock(thread_list.mutex);
  thread->place_ = thread_list.threads.insert(thread_list.threads.end(), thread);
  if (thread_list.stopping) thread->RequestStop();
  if (thread_list.handed_over.size() < thread_list.parked) {
    thread_list.handed_over.push_back(thread);
    lock.unlock();
    return thread_list.unpark.notify_one();
  }
  ++thread_list.count;
  lock.unlock();
  try {
    platform::StartThread([thread] { RunThread(thread); });
  } catch (const std::system_error& error) {
    Retire(thread);
    CountEnded();
    Raise(ErrorCode::THREAD_START, error.code().value(), {Source::THREADS, 24}, error.what());
  }
}

void GatewayThread::RunThread(GatewayThread* thread) {
  for (; thread != nullptr; thread = Park()) {
    if (InitGatewayThread()) thread->Run();
    Retire(thread);
  }
  TermGatewayThread();
  CountEnded();
}

void GatewayThread::Retire(GatewayThread* thread) {
  {
    const std::lock_guard lock(thread_list.mutex);
    thread_list.threads.erase(thread->place_);
  }
  delete thread;
}

void GatewayThread::StopAll() {
  std::unique_lock lock(thread_list.mutex);
  thread_list.stopping = true;
  for (GatewayThread* thread : thread_list.threads) thread->RequestStop();
  thread_list.changed.notify_all();
  thread_list.unpark.notify_all();
  thread_list.changed.wait(lock, [] { return thread_list.count == 0; });
  thread_list.stopping = false;
}

void GatewayThread::RequestStop() {
  stop_ = true;
  OnStopRequested();
}

bool GatewayThread::AwaitStop(platform::Milliseconds duration) {
  std::unique_lock lock(thread_list.mutex);
  return thread_list.changed.wait_for(lock, duration, [this] { return stop_; });
}

}  // namespace kestrune::gateway
