#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/programs/httpsd/http.h"
#include "platform/system/clock.h"
#include "platform/system/descriptor.h"

struct MHD_Daemon;

namespace kestrune::httpsd {

// Speaks HTTP on one address, a thread to a connection, until it is destroyed. Slow visitors
// cannot hold the connections: each request's head and body have a time to arrive in, and one
// remote address cannot take the last of the connections. Who comes too late or finds no room is
// answered, not cut off.
class HttpServer {
 public:
  using Handler = std::function<Response(const Request&)>;

  // Port 0 takes any free one. Throws std::runtime_error, saying why it cannot listen.
  HttpServer(const std::string& address, const std::string& port, size_t max_body_size,
             Handler handler);
  HttpServer(const HttpServer&) = delete;
  ~HttpServer();

  // The name and port by which a browser on this machine reaches the server.
  const std::string& Host() const { return host_; }

 private:
  struct Callbacks;
  struct Visit;
  struct Arrival;

  // Takes the connections that there is room for, and hands each to the library once its first
  // head has come and is HTTP.
  void Accept();
  void AcceptOne(std::list<Arrival>& arrivals);
  // `events` are those of epoll.
  void Greet(Arrival& arrival, uint32_t events);
  // Lets go of an arrival with `reply`, or without a word when it is empty.
  void Conclude(Arrival& arrival, std::string_view reply);
  void Finish(Arrival& arrival);
  // Answers the requests that are too slow, and closes the connections of refused visitors.
  void Watch();
  // Counts the connection when there is room for it; Forget, under the lock, uncounts it.
  bool HasRoomFor(const std::string& peer);
  void Forget(const std::string& peer);
  // Answers a connection that the library never sees, and lets it go when the visitor has read.
  void TurnAway(platform::Descriptor socket, std::string_view reply);

  size_t max_body_size_;
  Handler handler_;
  std::string host_;
  platform::Descriptor listener_;
  platform::Descriptor events_;  // Of the listener and the arrivals, for the acceptor's thread.
  MHD_Daemon* daemon_ = nullptr;

  std::mutex mutex_;  // Guards what follows.
  std::set<Visit*> visits_;
  size_t connection_count_ = 0;  // Those of the library, and the arrivals.
  std::map<std::string, size_t> connections_by_peer_;
  std::vector<std::pair<platform::Descriptor, platform::Milliseconds>> farewells_;

  std::atomic<bool> stopping_ = false;
  std::thread acceptor_;
  std::thread watcher_;
};

}  // namespace kestrune::httpsd
