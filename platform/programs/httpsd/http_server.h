#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/programs/httpsd/http.h"

struct MHD_Daemon;

namespace kestrune::httpsd {

// Speaks HTTP on one address, a thread to a connection, until it is destroyed.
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

  size_t max_body_size_;
  Handler handler_;
  std::string host_;
  MHD_Daemon* daemon_ = nullptr;
};

}  // namespace kestrune::httpsd
