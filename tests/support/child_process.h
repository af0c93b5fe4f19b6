#pragma once

#include <sys/types.h>

#include <functional>

#include "platform/system/descriptor.h"

namespace kestrune::test {

// One end of the line between a test and its child, for taking turns.
class Peer {
 public:
  Peer() = default;
  explicit Peer(platform::Descriptor socket) : socket_(std::move(socket)) {}

  void Signal();
  // Waits for the other side's next Signal. False when that side has ended.
  bool Await();

 protected:
  platform::Descriptor socket_;
};

// A real second process, forked from the test. It shares the files that are open at that moment,
// and their locks: start it first, and let it Await its turn.
class ChildProcess : public Peer {
 public:
  static constexpr int KILLED = -1;

  explicit ChildProcess(const std::function<void(Peer& parent)>& body);
  ChildProcess(const ChildProcess&) = delete;
  ~ChildProcess() { Kill(); }

  // The exit status: 0 when the body returned with every expectation met; KILLED after a signal.
  int Wait();
  void Kill();

 private:
  pid_t id_ = 0;
  int status_ = KILLED;
};

}  // namespace kestrune::test
