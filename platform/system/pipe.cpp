#include "platform/system/pipe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace kestrune::platform {
namespace {

// Of a client that does not stop sending, a disconnect reads no more than this many messages.
constexpr int MAX_DRAINED_MESSAGES = 16;

std::string_view ShortName(std::string_view name) { return name.substr(name.rfind('\\') + 1); }

// A socket's address holds about a hundred bytes; by way of its open folder, any home fits.
class Address {
 public:
  explicit Address(std::string_view name) : folder_(OpenPrivateFolder()) {
    address_.sun_family = AF_UNIX;
    std::snprintf(address_.sun_path, sizeof address_.sun_path, "/proc/self/fd/%d/%s",
                  folder_.Number(), std::string(ShortName(name)).c_str());
  }

  bool Connect(const Descriptor& socket) const {
    return folder_ && TEMP_FAILURE_RETRY(connect(socket.Number(), Raw(), sizeof address_)) == 0;
  }

  bool Bind(const Descriptor& socket) const {
    unlink(address_.sun_path);  // Left by the server before us.
    return bind(socket.Number(), Raw(), sizeof address_) == 0;
  }

 private:
  const sockaddr* Raw() const { return reinterpret_cast<const sockaddr*>(&address_); }

  Descriptor folder_;
  sockaddr_un address_ = {};
};

Descriptor NewSocket() { return Descriptor(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0)); }

bool IsTrusted(const Descriptor& socket) {
  ucred peer;
  socklen_t size = sizeof peer;
  return getsockopt(socket.Number(), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         (peer.uid == 0 || peer.uid == geteuid());
}

}  // namespace

Pipe::Pipe(Descriptor socket, Milliseconds timeout) : socket_(std::move(socket)) {
  const timeval limit = {timeout.count() / 1000, timeout.count() % 1000 * 1000};
  setsockopt(socket_.Number(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(socket_.Number(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

std::optional<Pipe> Pipe::Connect(std::string_view name, Milliseconds timeout) {
  Pipe pipe(NewSocket(), timeout);
  if (!Address(name).Connect(pipe.socket_)) return std::nullopt;
  return pipe;
}

// The kernel drops the part of a message that a read has no room for, so each is taken whole.
void Pipe::Receive() {
  uint8_t buffer[MAX_MESSAGE_SIZE];
  const ssize_t count =
      failed_ ? -1 : TEMP_FAILURE_RETRY(recv(socket_.Number(), buffer, sizeof buffer, 0));
  ended_in_order_ = count == 0;
  failed_ = count < 0;
  message_.assign(buffer, buffer + std::max<ssize_t>(count, 0));
  taken_ = 0;
}

ByteView Pipe::ReadMessage() {
  if (taken_ == message_.size()) Receive();
  return ByteView(message_).subspan(std::exchange(taken_, message_.size()));
}

size_t Pipe::Read(ByteSpan buffer) {
  const ByteView rest = ReadMessage();
  const size_t count = std::min(rest.size(), buffer.size());
  StoreBytes(buffer, 0, rest.first(count));
  taken_ -= rest.size() - count;
  return count;
}

bool Pipe::Write(ByteView message) {
  // An empty message would read as the end.
  if (!failed_ && !message.empty()) {
    failed_ = TEMP_FAILURE_RETRY(
                  send(socket_.Number(), message.data(), message.size(), MSG_NOSIGNAL)) < 0;
  }
  return !failed_;
}

// Closing with input unread resets the other end, and hides from it what it has not read yet.
void Pipe::Disconnect() {
  if (!socket_) return;
  shutdown(socket_.Number(), SHUT_WR);
  for (int i = 0; i < MAX_DRAINED_MESSAGES && !ReadMessage().empty(); ++i) {
  }
  socket_.Close();
}

std::optional<PipeServer> PipeServer::Listen(std::string_view name) {
  auto lock = InstanceLock::Take(ShortName(name));
  if (!lock) return std::nullopt;
  Descriptor socket = NewSocket();
  if (!Address(name).Bind(socket) || listen(socket.Number(), SOMAXCONN) != 0) return std::nullopt;
  return PipeServer(std::move(*lock), std::move(socket));
}

bool PipeServer::AwaitClient(Milliseconds timeout) const {
  pollfd listener = {socket_.Number(), POLLIN, 0};
  return TEMP_FAILURE_RETRY(poll(&listener, 1, static_cast<int>(timeout.count()))) > 0;
}

std::optional<Pipe> PipeServer::Accept(Milliseconds pipe_timeout) {
  Descriptor socket(TEMP_FAILURE_RETRY(accept4(socket_.Number(), nullptr, nullptr, SOCK_CLOEXEC)));
  if (!socket || !IsTrusted(socket)) return std::nullopt;
  return Pipe(std::move(socket), pipe_timeout);
}

void PipeServer::Stop() { shutdown(socket_.Number(), SHUT_RDWR); }

}  // namespace kestrune::platform
