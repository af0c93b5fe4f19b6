#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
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

  // Hands the connections that there is room for to the library.
  void Accept();
  // Answers the requests that are too slow, and closes the connections of refused visitors.
  void Watch();
  bool HasRoomFor(const std::string& peer);
  // Answers a connection that the library never sees, and lets it go when the visitor has read.
  void TurnAway(platform::Descriptor socket, std::string_view reply);

  size_t max_body_size_;
  Handler handler_;
  std::string host_;
  platform::Descriptor listener_;
  MHD_Daemon* daemon_ = nullptr;

  std::mutex mutex_;  // Guards what follows.
  std::set<Visit*> visits_;
  std::map<std::string, size_t> visits_by_peer_;
  std::vector<std::pair<platform::Descriptor, platform::Milliseconds>> farewells_;

  std::atomic<bool> stopping_ = false;
  std::thread acceptor_;
  std::thread watcher_;
};

}  // namespace kestrune::httpsd
