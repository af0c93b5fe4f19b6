#pragma once

#include "platform/system/descriptor.h"

namespace kestrune::platform {

enum class Signal {
  TERMINATE,  // TERM or INT.
  HANG_UP,    // HUP.
  USER,       // USR1.
};

// The signals that steer a server, as a queue. Make it before any thread is started: from then on
// they wait here, and a write to a closed pipe fails instead of ending the process.
class SignalQueue {
 public:
  SignalQueue();

  Signal Wait();
  // Readable while a signal waits.
  const Descriptor& Source() const { return source_; }

  // Queues Signal::TERMINATE, from any thread.
  static void PostTerminate();
  // Whether TERM or INT waits in the queue. It stays there.
  static bool HoldsTerminate();

 private:
  Descriptor source_;
};

}  // namespace kestrune::platform
