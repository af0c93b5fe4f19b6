#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/system/descriptor.h"

namespace kestrune::test {

struct HttpReply {
  int status = 0;                              // 0 when nobody answered.
  std::map<std::string, std::string> headers;  // By their names in lower case.
  std::string body;
};

// A connection to `port` of this machine from the loopback address `from`; none when refused.
platform::Descriptor ConnectTo(int port, const std::string& from = "127.0.0.1");

// Sends the bytes as they are, and reads one reply.
HttpReply SendRaw(int port, std::string_view request, const std::string& from = "127.0.0.1");
// The reply that comes on a connection.
HttpReply ReadReply(const platform::Descriptor& connection);
HttpReply Send(int port, const std::string& method, const std::string& target,
               const std::string& body, const std::string& from = "127.0.0.1");
HttpReply Get(int port, const std::string& target, const std::string& from = "127.0.0.1");
HttpReply Post(int port, const std::string& target, const std::string& form);

// A port that nobody listens on just now.
int FreePort();

}  // namespace kestrune::test
