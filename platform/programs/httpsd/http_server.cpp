#include "platform/programs/httpsd/http_server.h"

#include <microhttpd.h>
#include <netdb.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>

#include "platform/system/descriptor.h"
#include "platform/system/process.h"

namespace kestrune::httpsd {
namespace {

constexpr unsigned IDLE_SECONDS = 30;
constexpr unsigned MAX_CONNECTIONS = 1000;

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

}  // namespace

// The library's calls. A connection owns the request that it is receiving, so that one which
// breaks off at any point leaves nothing behind.
struct HttpServer::Callbacks {
  static void OnConnection(void*, MHD_Connection*, void** context,
                           MHD_ConnectionNotificationCode event) {
    if (event == MHD_CONNECTION_NOTIFY_STARTED) {
      *context = new (std::nothrow) Request;
    } else {
      delete static_cast<Request*>(*context);
    }
  }

  // The only call that sees the target before it is decoded.
  static void* OnTarget(void*, const char* target, MHD_Connection* connection) try {
    auto* request = static_cast<Request*>(
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT)->socket_context);
    if (request != nullptr) {
      *request = {};
      request->target = target;
    }
    return request;
  } catch (const std::exception&) {
    return nullptr;
  }

  // Called for the header, for each piece of the body, and once more at the end.
  static MHD_Result OnRequest(void* self, MHD_Connection* connection, const char*,
                              const char* method, const char*, const char* piece,
                              size_t* piece_size, void** context) try {
    const auto& server = *static_cast<HttpServer*>(self);
    auto* request = static_cast<Request*>(*context);
    if (request == nullptr) return MHD_NO;

    if (request->method.empty()) {
      const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Host");
      request->method = method;
      request->host = host != nullptr ? host : server.host_;
      request->peer = NetworkAddress::Of(
          *MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS)->client_addr);
      return MHD_YES;
    }
    if (*piece_size != 0) {
      const size_t room = server.max_body_size_ + 1 - request->body.size();
      request->body.append(piece, std::min(std::exchange(*piece_size, 0), room));
      return MHD_YES;
    }
    return Send(connection, server.handler_(*request));
  } catch (const std::exception&) {
    return MHD_NO;
  }
};

HttpServer::HttpServer(const std::string& address, const std::string& port, size_t max_body_size,
                       Handler handler)
    : max_body_size_(max_body_size), handler_(std::move(handler)) {
  RaiseDescriptorLimit();
  const platform::Descriptor listener = Listen(address, port);
  host_ = HostOf(listener);
  // clang-format off
  daemon_ = MHD_start_daemon(
      MHD_USE_THREAD_PER_CONNECTION | MHD_USE_POLL_INTERNAL_THREAD | MHD_USE_ITC, 0,
      nullptr, nullptr, &Callbacks::OnRequest, this,
      MHD_OPTION_LISTEN_SOCKET, dup(listener.Number()),
      MHD_OPTION_CONNECTION_LIMIT, MAX_CONNECTIONS,
      MHD_OPTION_CONNECTION_TIMEOUT, IDLE_SECONDS,
      MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::OnConnection, nullptr,
      MHD_OPTION_URI_LOG_CALLBACK, &Callbacks::OnTarget, nullptr,
      MHD_OPTION_END);
  // clang-format on
  if (daemon_ == nullptr) throw std::runtime_error("cannot start serving");
}

HttpServer::~HttpServer() { MHD_stop_daemon(daemon_); }

}  // namespace kestrune::httpsd
