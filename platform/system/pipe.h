// Named pipes of messages between the programs of one home. Only their own user and root can
// reach them. Of a name such as "\\.\pipe\kestrune.wgx" the last part counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/system/bytes.h"
#include "platform/system/clock.h"
#include "platform/system/descriptor.h"
#include "platform/system/instance_lock.h"

namespace kestrune::platform {

// One end of a connection. No call waits for the other end longer than the time-out.
class Pipe {
 public:
  static constexpr size_t MAX_MESSAGE_SIZE = 64 * 1024;

  // Waits while the server is busy; nothing when there is no server.
  static std::optional<Pipe> Connect(std::string_view name, Milliseconds timeout);

  // Reads from one message; what does not fit waits for the next read. Answers 0 when the other
  // end has gone or stalled.
  size_t Read(ByteSpan buffer);
  // All that is left of the next message; valid until the next read.
  ByteView ReadMessage();
  // Whether the reading ended because the other end was done, and not in a failure.
  bool EndedInOrder() const { return ended_in_order_; }

  // Sends one message. After a failure every later write fails at once.
  bool Write(ByteView message);

  // Ends the connection so that the other end can still read all that was written. Destruction
  // alone may cut that off.
  void Disconnect();

 private:
  friend class PipeServer;
  Pipe(Descriptor socket, Milliseconds timeout);
  void Receive();

  Descriptor socket_;
  Bytes message_;
  size_t taken_ = 0;
  bool ended_in_order_ = false;
  bool failed_ = false;
};

class PipeServer {
 public:
  // Nothing when the pipe cannot be made, as when another process serves it (see InstanceLock).
  static std::optional<PipeServer> Listen(std::string_view name);

  // Whether a client comes within the time. Accept then has no need to wait.
  bool AwaitClient(Milliseconds timeout) const;
  // Waits for the next client. Nothing on a failure, and at once after Stop.
  std::optional<Pipe> Accept(Milliseconds pipe_timeout);
  // Refuses clients from now on. May be called from another thread.
  void Stop();

 private:
  PipeServer(InstanceLock lock, Descriptor socket)
      : lock_(std::move(lock)), socket_(std::move(socket)) {}

  InstanceLock lock_;
  Descriptor socket_;
};

}  // namespace kestrune::platform
