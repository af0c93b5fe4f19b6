#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct sockaddr;

namespace kestrune::httpsd {

// An IPv6 address, or an IPv4 address in its IPv6 form (::ffff:a.b.c.d).
class NetworkAddress {
 public:
  static constexpr int BITS = 128;
  static constexpr int IPV4_BITS = 32;

  static std::optional<NetworkAddress> Parse(const std::string& text);
  static NetworkAddress Of(const sockaddr& socket_address);

  bool IsIpv4() const;
  // In the usual form of its kind.
  std::string Text() const;
  bool SharesPrefix(const NetworkAddress& other, int bits) const;

 private:
  std::array<uint8_t, BITS / 8> bytes_ = {};
};

}  // namespace kestrune::httpsd
