#include "platform/programs/httpsd/http_server.h"

#include <linux/tcp.h>
#include <microhttpd.h>
#include <netdb.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <list>
#include <memory>
#include <stdexcept>

#include "platform/system/ascii.h"
#include "platform/system/descriptor.h"
#include "platform/system/process.h"

namespace kestrune::httpsd {
namespace {

using platform::Milliseconds;

constexpr unsigned IDLE_SECONDS = 30;
constexpr size_t MAX_CONNECTIONS = 1000;
// The library counts a connection until its thread has ended, a while after it has told of the
// end, and would close a new one that it has no room for without a word.
constexpr size_t LIBRARY_CONNECTIONS = 2 * MAX_CONNECTIONS;
// One address may not take the last of the connections. Behind a reverse proxy every visitor comes
// from the proxy's address, which may still hold all the others.
constexpr size_t ROOM_FOR_OTHERS = 100;
// A request's head, from its first byte, and then its body each get this long to arrive, however
// slowly the bytes come.
constexpr Milliseconds HEAD_TIME{10'000};
constexpr Milliseconds IDLE_TIME{IDLE_SECONDS * 1000};
// The most of a first request's head that is looked at before the library has it: as much as the
// library takes.
constexpr size_t HEAD_WINDOW = 32 * 1024;
// A length of more digits is more than any body could be.
constexpr size_t MAX_LENGTH_DIGITS = 19;
constexpr Milliseconds BODY_TIME{30'000};
constexpr Milliseconds WATCH_INTERVAL{250};
// What a refused visitor may still send while its answer is delivered.
constexpr Milliseconds FAREWELL_TIME{1000};

// A reply that the server sends by itself, while the library does not hold the connection.
std::string PlainReply(Status status, const char* reason, std::string_view text) {
  return "HTTP/1.1 " + std::to_string(static_cast<int>(status)) + " " + reason +
         "\r\nContent-Type: text/plain; charset=windows-1252\r\nContent-Length: " +
         std::to_string(text.size()) + "\r\nConnection: close\r\n\r\n" + std::string(text);
}

const std::string BUSY =
    PlainReply(Status::UNAVAILABLE, "Service Unavailable", "The server is busy; try again soon.\n");
const std::string TOO_SLOW =
    PlainReply(Status::REQUEST_TIMEOUT, "Request Timeout", "The request came too slowly.\n");
const std::string MALFORMED =
    PlainReply(Status::BAD_REQUEST, "Bad Request", "The request is malformed.\n");

enum class Head { PARTIAL, WHOLE, MALFORMED };

bool IsTokenCharacter(char c) {
  return IsAsciiLetterOrDigit(c) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Of the first bytes of a connection. The library answers most faults itself, but closes without a
// word on a request line that is not HTTP at all, and takes a length too long to read for a body
// that is too large.
Head ReadHead(std::string_view bytes, bool window_full) {
  while (bytes.starts_with("\r\n") || bytes.starts_with("\n")) TakeUntil(bytes, '\n');
  const size_t line_end = bytes.find('\n');
  if (line_end == std::string_view::npos) return window_full ? Head::WHOLE : Head::PARTIAL;
  const size_t method_end = std::ranges::find_if_not(bytes, IsTokenCharacter) - bytes.begin();
  if (method_end == 0 || method_end >= line_end || bytes[method_end] != ' ') return Head::MALFORMED;

  size_t head_end = bytes.find("\n\r\n");
  if (head_end == std::string_view::npos) head_end = bytes.find("\n\n");
  if (head_end == std::string_view::npos) return window_full ? Head::WHOLE : Head::PARTIAL;
  std::string_view fields = bytes.substr(line_end + 1, head_end - line_end);
  while (!fields.empty()) {
    std::string_view field = TakeUntil(fields, '\n');
    const std::string name = ToLowerAscii(Trim(TakeUntil(field, ':')));
    const std::string_view value = Trim(field);
    if (name == "content-length" &&
        (value.size() > MAX_LENGTH_DIGITS || !std::ranges::all_of(value, IsAsciiDigit))) {
      return Head::MALFORMED;
    }
  }
  return Head::WHOLE;
}

void SendAtOnce(int socket, std::string_view reply) {
  send(socket, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Each connection may need a second descriptor, for the gateway's pipe.
void RaiseDescriptorLimit() {
  rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

platform::Descriptor Listen(const std::string& address, const std::string& port) {
  const auto failure = [&](const std::string& reason) {
    return std::runtime_error("cannot listen on " + address + " port " + port + ": " + reason);
  };
  if (port.empty() || port.size() > 5 ||
      port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) > UINT16_MAX) {
    throw failure("a port is a number up to 65535");
  }

  addrinfo hints = {};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int error = getaddrinfo(address.c_str(), port.c_str(), &hints, &found); error != 0) {
    throw failure(gai_strerror(error));
  }
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, freeaddrinfo);

  platform::Descriptor listener(socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int on = 1;
  setsockopt(listener.Number(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(listener.Number(), found->ai_addr, found->ai_addrlen) != 0 ||
      listen(listener.Number(), SOMAXCONN) != 0) {
    throw failure(errno == EADDRINUSE ? "the port is in use; set PORT to choose another"
                                      : platform::SystemErrorText(errno));
  }
  return listener;
}

std::string HostOf(const platform::Descriptor& listener) {
  sockaddr_in6 bound = {};  // The port lies at the same place in both kinds of address.
  socklen_t size = sizeof bound;
  getsockname(listener.Number(), reinterpret_cast<sockaddr*>(&bound), &size);
  const NetworkAddress address = NetworkAddress::Of(reinterpret_cast<sockaddr&>(bound));

  std::string name = address.IsIpv4() ? address.Text() : "[" + address.Text() + "]";
  if (name == "127.0.0.1" || name == "0.0.0.0" || name == "[::]") name = "localhost";
  return name + ":" + std::to_string(ntohs(bound.sin6_port));
}

MHD_Result Send(MHD_Connection* connection, Response response) {
  MHD_Response* sent = MHD_create_response_from_buffer(response.body.size(), response.body.data(),
                                                       MHD_RESPMEM_MUST_COPY);
  if (sent == nullptr) return MHD_NO;
  if (response.content_type.starts_with("text/")) response.content_type += "; charset=windows-1252";
  MHD_add_response_header(sent, "Content-Type", response.content_type.c_str());
  MHD_add_response_header(sent, "X-Content-Type-Options", "nosniff");
  if (response.status == Status::FOUND) {
    MHD_add_response_header(sent, "Location", response.location.c_str());
  } else if (response.status == Status::METHOD_NOT_ALLOWED) {
    MHD_add_response_header(sent, "Allow", "GET, HEAD, POST");
  }
  const MHD_Result result =
      MHD_queue_response(connection, static_cast<unsigned>(response.status), sent);
  MHD_destroy_response(sent);
  return result;
}

// All that has come on a connection, read or not.
uint64_t BytesReceived(int socket) {
  tcp_info info = {};
  socklen_t size = sizeof info;
  return getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 ? info.tcpi_bytes_received
                                                                      : 0;
}

}  // namespace

// What the server knows of one connection, which owns the request that it is receiving, so that
// one which breaks off at any point leaves nothing behind.
struct HttpServer::Visit {
  // Between the requests of a connection that is kept alive, the clock of the next head starts
  // with its first byte.
  enum class Phase { IDLE, HEAD, BODY, ANSWERING, TIMED_OUT };

  int socket;
  std::string peer;
  Phase phase = Phase::HEAD;
  Milliseconds deadline = platform::TickCount() + HEAD_TIME;
  uint64_t received = 0;  // By the end of the last request.
  Request request = {};
};

// A connection that the library has not been given yet, while its first head arrives.
struct HttpServer::Arrival {
  platform::Descriptor socket;
  sockaddr_storage address = {};
  socklen_t size = sizeof address;
  std::string peer = {};
  Milliseconds deadline = platform::TickCount() + IDLE_TIME;
  bool begun = false;  // Whether a byte has come.
  bool done = false;
};

// The library's calls.
struct HttpServer::Callbacks {
  static void OnConnection(void* self, MHD_Connection* connection, void** context,
                           MHD_ConnectionNotificationCode event) {
    auto& server = *static_cast<HttpServer*>(self);
    const std::lock_guard lock(server.mutex_);
    if (event == MHD_CONNECTION_NOTIFY_STARTED) {
      auto* visit = new (std::nothrow) Visit{
          MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd,
          NetworkAddress::Of(
              *MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS)->client_addr)
              .Text()};
      if (visit == nullptr) return;
      server.visits_.insert(visit);
      *context = visit;
    } else if (auto* visit = static_cast<Visit*>(*context)) {
      server.visits_.erase(visit);
      server.Forget(visit->peer);
      delete visit;
    }
  }

  // The only call that sees the target before it is decoded.
  static void* OnTarget(void*, const char* target, MHD_Connection* connection) try {
    auto* visit = static_cast<Visit*>(
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT)->socket_context);
    if (visit != nullptr) {
      visit->request = {};
      visit->request.target = target;
    }
    return visit;
  } catch (const std::exception&) {
    return nullptr;
  }

  // A keep-alive connection waits for its next request, as long as the library lets it idle.
  static void OnCompleted(void* self, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
    auto& server = *static_cast<HttpServer*>(self);
    auto* visit = static_cast<Visit*>(*context);
    if (visit == nullptr) return;
    const std::lock_guard lock(server.mutex_);
    if (visit->phase == Visit::Phase::TIMED_OUT) return;
    visit->phase = Visit::Phase::IDLE;
    visit->received = BytesReceived(visit->socket);
  }

  // Moves on unless the watcher has already answered the request.
  static bool Enter(HttpServer& server, Visit& visit, Visit::Phase phase, Milliseconds time) {
    const std::lock_guard lock(server.mutex_);
    if (visit.phase == Visit::Phase::TIMED_OUT) return false;
    visit.phase = phase;
    visit.deadline = platform::TickCount() + time;
    return true;
  }

  // Two lengths, or a length beside chunks, may be read otherwise by a proxy in front, which would
  // then take the rest of the body for another request.
  static bool HasAmbiguousLength(MHD_Connection* connection) {
    struct Count {
      int lengths = 0;
      int encodings = 0;
    } count;
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, const char*) {
          auto& found = *static_cast<Count*>(cls);
          if (strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0) ++found.lengths;
          if (strcasecmp(key, MHD_HTTP_HEADER_TRANSFER_ENCODING) == 0) ++found.encodings;
          return MHD_YES;
        },
        &count);
    return count.lengths > 1 || (count.lengths == 1 && count.encodings > 0);
  }

  // Called for the header, for each piece of the body, and once more at the end.
  static MHD_Result OnRequest(void* self, MHD_Connection* connection, const char*,
                              const char* method, const char*, const char* piece,
                              size_t* piece_size, void** context) try {
    auto& server = *static_cast<HttpServer*>(self);
    auto* visit = static_cast<Visit*>(*context);
    if (visit == nullptr) return MHD_NO;
    Request& request = visit->request;

    if (request.method.empty()) {
      if (!Enter(server, *visit, Visit::Phase::BODY, BODY_TIME)) return MHD_NO;
      const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Host");
      request.method = method;
      request.host = host != nullptr ? host : server.host_;
      request.peer = NetworkAddress::Of(
          *MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS)->client_addr);
      if (HasAmbiguousLength(connection)) {
        return Send(connection, {Status::BAD_REQUEST, "The request is malformed.\n"});
      }
      return MHD_YES;
    }
    if (*piece_size != 0) {
      const size_t room = server.max_body_size_ + 1 - request.body.size();
      request.body.append(piece, std::min(std::exchange(*piece_size, 0), room));
      return MHD_YES;
    }
    if (!Enter(server, *visit, Visit::Phase::ANSWERING, Milliseconds::max() / 2)) return MHD_NO;
    return Send(connection, server.handler_(request));
  } catch (const std::exception&) {
    return MHD_NO;
  }
};

HttpServer::HttpServer(const std::string& address, const std::string& port, size_t max_body_size,
                       Handler handler)
    : max_body_size_(max_body_size), handler_(std::move(handler)) {
  RaiseDescriptorLimit();
  listener_ = Listen(address, port);
  host_ = HostOf(listener_);
  // clang-format off
  daemon_ = MHD_start_daemon(
      MHD_USE_THREAD_PER_CONNECTION | MHD_USE_POLL_INTERNAL_THREAD | MHD_USE_ITC |
      MHD_USE_NO_LISTEN_SOCKET, 0,
      nullptr, nullptr, &Callbacks::OnRequest, this,
      MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(LIBRARY_CONNECTIONS),
      MHD_OPTION_CONNECTION_TIMEOUT, IDLE_SECONDS,
      MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::OnConnection, this,
      MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::OnCompleted, this,
      MHD_OPTION_URI_LOG_CALLBACK, &Callbacks::OnTarget, nullptr,
      MHD_OPTION_END);
  // clang-format on
  if (daemon_ == nullptr) throw std::runtime_error("cannot start serving");
  acceptor_ = std::thread([this] { Accept(); });
  watcher_ = std::thread([this] { Watch(); });
}

HttpServer::~HttpServer() {
  stopping_ = true;
  acceptor_.join();
  watcher_.join();
  MHD_stop_daemon(daemon_);
}

bool HttpServer::HasRoomFor(const std::string& peer) {
  const std::lock_guard lock(mutex_);
  if (connection_count_ >= MAX_CONNECTIONS ||
      connections_by_peer_[peer] >= MAX_CONNECTIONS - ROOM_FOR_OTHERS) {
    if (connections_by_peer_[peer] == 0) connections_by_peer_.erase(peer);
    return false;
  }
  ++connection_count_;
  ++connections_by_peer_[peer];
  return true;
}

void HttpServer::Forget(const std::string& peer) {
  --connection_count_;
  if (--connections_by_peer_[peer] == 0) connections_by_peer_.erase(peer);
}

// The listener and the arrivals share one set of events; an arrival's stands for new bytes.
void HttpServer::Accept() {
  events_ = platform::Descriptor(epoll_create1(EPOLL_CLOEXEC));
  epoll_event listening = {EPOLLIN, {.ptr = nullptr}};
  epoll_ctl(events_.Number(), EPOLL_CTL_ADD, listener_.Number(), &listening);
  std::list<Arrival> arrivals;
  while (!stopping_) {
    epoll_event ready[64];
    const int count = epoll_wait(events_.Number(), ready, std::size(ready),
                                 static_cast<int>(WATCH_INTERVAL.count()));
    for (int i = 0; i < count; ++i) {
      if (ready[i].data.ptr == nullptr) {
        AcceptOne(arrivals);
      } else {
        Greet(*static_cast<Arrival*>(ready[i].data.ptr), ready[i].events);
      }
    }
    const Milliseconds now = platform::TickCount();
    for (Arrival& arrival : arrivals) {
      if (arrival.done || now < arrival.deadline) continue;
      // One that never said a word is let go as the library lets an idle one go.
      Conclude(arrival, arrival.begun ? TOO_SLOW : "");
    }
    std::erase_if(arrivals, [](const Arrival& arrival) { return arrival.done; });
  }
  for (Arrival& arrival : arrivals) Conclude(arrival, "");
}

void HttpServer::AcceptOne(std::list<Arrival>& arrivals) {
  Arrival& arrival = arrivals.emplace_back();
  arrival.socket = platform::Descriptor(accept4(listener_.Number(),
                                                reinterpret_cast<sockaddr*>(&arrival.address),
                                                &arrival.size, SOCK_CLOEXEC));
  if (!arrival.socket) {
    arrivals.pop_back();
    // Out of descriptors: those that are in use must end first.
    if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(WATCH_INTERVAL);
    return;
  }
  arrival.peer = NetworkAddress::Of(reinterpret_cast<const sockaddr&>(arrival.address)).Text();
  if (!HasRoomFor(arrival.peer)) {
    TurnAway(std::move(arrival.socket), BUSY);
    arrivals.pop_back();
    return;
  }
  // Edge-triggered: bytes that have been looked at, and wait unread, do not call again.
  epoll_event watching = {EPOLLIN | EPOLLRDHUP | EPOLLET, {.ptr = &arrival}};
  epoll_ctl(events_.Number(), EPOLL_CTL_ADD, arrival.socket.Number(), &watching);
}

// Looks at what has come of the first head, without taking it from the library.
void HttpServer::Greet(Arrival& arrival, uint32_t events) {
  if (arrival.done) return;
  static thread_local std::string window(HEAD_WINDOW, '\0');
  const ssize_t count =
      recv(arrival.socket.Number(), window.data(), window.size(), MSG_PEEK | MSG_DONTWAIT);
  if (count < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (count <= 0) return Conclude(arrival, "");
  if (!std::exchange(arrival.begun, true)) arrival.deadline = platform::TickCount() + HEAD_TIME;
  switch (ReadHead({window.data(), static_cast<size_t>(count)}, count == std::ssize(window))) {
    case Head::PARTIAL:
      // A visitor that has stopped sending will send no more of it.
      if ((events & EPOLLRDHUP) != 0) Conclude(arrival, "");
      return;
    case Head::MALFORMED: return Conclude(arrival, MALFORMED);
    case Head::WHOLE: break;
  }
  Finish(arrival);
  // The library closes the socket should it fail.
  if (MHD_add_connection(daemon_, arrival.socket.Release(),
                         reinterpret_cast<const sockaddr*>(&arrival.address),
                         arrival.size) != MHD_YES) {
    const std::lock_guard lock(mutex_);
    Forget(arrival.peer);
  }
}

// The socket lives on without the arrival, which must hear nothing more of it.
void HttpServer::Finish(Arrival& arrival) {
  arrival.done = true;
  epoll_ctl(events_.Number(), EPOLL_CTL_DEL, arrival.socket.Number(), nullptr);
}

void HttpServer::Conclude(Arrival& arrival, std::string_view reply) {
  Finish(arrival);
  {
    const std::lock_guard lock(mutex_);
    Forget(arrival.peer);
  }
  if (reply.empty()) {
    arrival.socket.Close();
  } else {
    TurnAway(std::move(arrival.socket), reply);
  }
}

void HttpServer::TurnAway(platform::Descriptor socket, std::string_view reply) {
  SendAtOnce(socket.Number(), reply);
  shutdown(socket.Number(), SHUT_WR);
  const std::lock_guard lock(mutex_);
  // Closing at once might reset the connection before the visitor has read the answer.
  if (farewells_.size() < MAX_CONNECTIONS) {
    farewells_.emplace_back(std::move(socket), platform::TickCount() + FAREWELL_TIME);
  }
}

void HttpServer::Watch() {
  while (!stopping_) {
    std::this_thread::sleep_for(WATCH_INTERVAL);
    const Milliseconds now = platform::TickCount();
    const std::lock_guard lock(mutex_);
    for (Visit* visit : visits_) {
      if (visit->phase == Visit::Phase::IDLE && BytesReceived(visit->socket) != visit->received) {
        visit->phase = Visit::Phase::HEAD;
        visit->deadline = now + HEAD_TIME;
      }
      const bool arriving =
          visit->phase == Visit::Phase::HEAD || visit->phase == Visit::Phase::BODY;
      if (!arriving || now < visit->deadline) continue;
      SendAtOnce(visit->socket, TOO_SLOW);
      shutdown(visit->socket, SHUT_RDWR);  // The library then closes it.
      visit->phase = Visit::Phase::TIMED_OUT;
    }
    std::erase_if(farewells_, [&](const auto& farewell) {
      char unread[4096];
      ssize_t count = 0;
      while ((count = recv(farewell.first.Number(), unread, sizeof unread, MSG_DONTWAIT)) > 0) {
      }
      return count == 0 || now >= farewell.second;
    });
  }
}

}  // namespace kestrune::httpsd
