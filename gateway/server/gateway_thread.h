#pragma once

#include <list>

#include "gateway/base/gateway_heap.h"
#include "platform/system/clock.h"

namespace kestrune::gateway {

// An object that has a thread to itself while it runs, and is deleted when Run returns.
class GatewayThread : public GatewayObject {
 public:
  // Raises an error when `thread` is null, as `new` leaves it without memory, or cannot start.
  static void Start(GatewayThread* thread);
  // Tells every thread to stop, also those that start from now on, and waits until all have ended.
  static void StopAll();

  virtual ~GatewayThread() = default;

 protected:
  // No error may leave it.
  virtual void Run() = 0;
  // Called from another thread, to wake this one from a wait of its own.
  virtual void OnStopRequested() {}

  // Waits no longer than `duration` for the request to stop. True when it has come.
  bool AwaitStop(platform::Milliseconds duration);

 private:
  static void RunThread(GatewayThread* thread);
  static void Retire(GatewayThread* thread);
  void RequestStop();

  std::list<GatewayThread*>::iterator place_;  // In the list of threads.
  bool stop_ = false;                          // Guarded by that list's lock.
};

}  // namespace kestrune::gateway
