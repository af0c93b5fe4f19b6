/*
 * Speaks just enough HTTP over blocking loopback sockets to test a server. Get and Post fill in
 * Send, which composes the request for SendRaw, and that connects, writes and hands the connection
 * to ReadReply. The reply is parsed again from its start after each piece, until the body has its
 * announced length or the connection ends.
 */
#include "tests/system/support/http_client.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include "platform/system/ascii.h"

namespace kestrune::test {
namespace {

// The port needs htons, while inet_addr already answers in network byte order.
sockaddr_in AddressOf(const std::string& address, int port) {
  return {AF_INET, htons(static_cast<uint16_t>(port)), {inet_addr(address.c_str())}, {}};
}

// Port 0 lets the kernel choose a free one. Binding before connecting is what lets a test come
// from another loopback address, such as 127.0.0.2.
platform::Descriptor BoundSocket(const std::string& address) {
  platform::Descriptor bound(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_in local = AddressOf(address, 0);
  if (bind(bound.Number(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return {};
  return bound;
}

// Status stays 0 until the blank line after the headers has come. From "HTTP/1.1 200 OK", the
// first word is dropped and stoi reads 200, stopping at the space.
HttpReply ParseReply(std::string_view text) {
  HttpReply reply;
  if (!text.starts_with("HTTP/1.") || text.find("\r\n\r\n") == std::string_view::npos) return reply;
  TakeUntil(text, ' ');
  reply.status = std::stoi(std::string(TakeUntil(text, '\n')));
  for (std::string_view line; !(line = Trim(TakeUntil(text, '\n'))).empty();) {
    const std::string name = ToLowerAscii(TakeUntil(line, ':'));
    reply.headers[name] = Trim(line);
  }
  reply.body = text;
  return reply;
}

// Without the header, the lookup adds an empty value, which equals no number, so such a reply is
// read until the connection ends.
bool IsWhole(HttpReply& reply) {
  return reply.headers["content-length"] == std::to_string(reply.body.size());
}

}  // namespace

platform::Descriptor ConnectTo(int port, const std::string& from) {
  platform::Descriptor connection = BoundSocket(from);
  // Closed in the usual way, each would keep its port for a minute, and a busy test would run out.
  const linger reset_on_close = {.l_onoff = 1, .l_linger = 0};
  setsockopt(connection.Number(), SOL_SOCKET, SO_LINGER, &reset_on_close, sizeof reset_on_close);
  const sockaddr_in server = AddressOf("127.0.0.1", port);
  if (connect(connection.Number(), reinterpret_cast<const sockaddr*>(&server), sizeof server) !=
      0) {
    return {};
  }
  return connection;
}

HttpReply SendRaw(int port, std::string_view request, const std::string& from) {
  const platform::Descriptor connection = ConnectTo(port, from);
  // MSG_NOSIGNAL turns writing to a closed connection into an error; otherwise SIGPIPE would end
  // the test program.
  send(connection.Number(), request.data(), request.size(), MSG_NOSIGNAL);
  return ReadReply(connection);
}

HttpReply ReadReply(const platform::Descriptor& connection) {
  std::string text;
  char buffer[16384];
  for (ssize_t count; (count = recv(connection.Number(), buffer, sizeof buffer, 0)) > 0;) {
    text.append(buffer, static_cast<size_t>(count));
    if (HttpReply reply = ParseReply(text); IsWhole(reply)) return reply;
  }
  return ParseReply(text);
}

HttpReply Send(int port, const std::string& method, const std::string& target,
               const std::string& body, const std::string& from) {
  return SendRaw(port,
                 method + " " + target + " HTTP/1.1\r\nHost: localhost:" + std::to_string(port) +
                     "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\n\r\n" + body,
                 from);
}

HttpReply Get(int port, const std::string& target, const std::string& from) {
  return Send(port, "GET", target, "", from);
}

HttpReply Post(int port, const std::string& target, const std::string& form) {
  return Send(port, "POST", target, form);
}

int FreePort() {
  // The socket is a temporary that lasts only for this statement, so the port is free for the
  // caller, though not reserved.
  sockaddr_in bound = {};
  socklen_t size = sizeof bound;
  getsockname(BoundSocket("127.0.0.1").Number(), reinterpret_cast<sockaddr*>(&bound), &size);
  return ntohs(bound.sin_port);
}

}  // namespace kestrune::test
