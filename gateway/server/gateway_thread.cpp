#include "gateway/server/gateway_thread.h"

#include <system_error>
#include <thread>

#include "gateway/base/gateway_error.h"
#include "gateway/base/gateway_init.h"

namespace kestrune::gateway {
namespace {

struct ThreadList {
  std::mutex mutex;
  std::condition_variable changed;
  std::list<GatewayThread*> threads;
  int count = 0;  // Also of those that have left the list and are still cleaning up.
  bool stopping = false;
} thread_list;

void CountEnded() {
  const std::lock_guard lock(thread_list.mutex);
  if (--thread_list.count == 0) thread_list.changed.notify_all();
}

}  // namespace

void GatewayThread::Start(GatewayThread* thread) {
  if (thread == nullptr) GatewayHeapPolicy::OnExhaustion(engine::HeapRequest::ALLOCATE);
  {
    // Counted before it starts, so that a shut-down cannot miss it.
    const std::lock_guard lock(thread_list.mutex);
    thread->place_ = thread_list.threads.insert(thread_list.threads.end(), thread);
    ++thread_list.count;
    if (thread_list.stopping) thread->RequestStop();
  }
  try {
    std::thread(RunThread, thread).detach();
  } catch (const std::system_error& error) {
    Retire(thread);
    CountEnded();
    Raise(ErrorCode::THREAD_START, error.code().value(), {Source::THREADS, 24}, error.what());
  }
}

void GatewayThread::RunThread(GatewayThread* thread) {
  if (InitGatewayThread()) thread->Run();
  Retire(thread);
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
