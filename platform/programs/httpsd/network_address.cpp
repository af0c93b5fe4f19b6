/*
 * Turns text and socket addresses into one 16-byte form, so that IPv4 and IPv6 addresses can be
 * compared bit by bit with the same code. Parse and Of both put an IPv4 address behind the same
 * 12-byte prefix, and IsIpv4 and Text recognise it by that prefix alone.
 */
#include "platform/programs/httpsd/network_address.h"

#include <arpa/inet.h>

#include <cstring>

namespace kestrune::httpsd {
namespace {

constexpr uint8_t IPV4_PREFIX[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

}  // namespace

std::optional<NetworkAddress> NetworkAddress::Parse(const std::string& text) {
  NetworkAddress address;
  const std::string ipv6 = text.find(':') == std::string::npos ? "::ffff:" + text : text;
  if (inet_pton(AF_INET6, ipv6.c_str(), address.bytes_.data()) != 1) return std::nullopt;
  // "::ffff:" before a short hexadecimal number would make an address too.
  if (ipv6 != text && !address.IsIpv4()) return std::nullopt;
  return address;
}

NetworkAddress NetworkAddress::Of(const sockaddr& socket_address) {
  NetworkAddress address;
  uint8_t* bytes = address.bytes_.data();
  if (socket_address.sa_family == AF_INET6) {
    std::memcpy(bytes, &reinterpret_cast<const sockaddr_in6&>(socket_address).sin6_addr, BITS / 8);
  } else {
    std::memcpy(bytes, IPV4_PREFIX, sizeof IPV4_PREFIX);
    std::memcpy(bytes + sizeof IPV4_PREFIX,
                &reinterpret_cast<const sockaddr_in&>(socket_address).sin_addr, IPV4_BITS / 8);
  }
  return address;
}

bool NetworkAddress::IsIpv4() const {
  return std::memcmp(bytes_.data(), IPV4_PREFIX, sizeof IPV4_PREFIX) == 0;
}

std::string NetworkAddress::Text() const {
  char text[INET6_ADDRSTRLEN];
  return IsIpv4() ? inet_ntop(AF_INET, &bytes_[sizeof IPV4_PREFIX], text, sizeof text)
                  : inet_ntop(AF_INET6, bytes_.data(), text, sizeof text);
}

// The bits count from the front of the 16-byte form, at most 128, so an IPv4 /8 is 96 + 8 = 104
// here. Bit 10 is tested in byte 1 with the mask 0x80 >> 2 = 0x20. With 0 bits, any two addresses
// match.
bool NetworkAddress::SharesPrefix(const NetworkAddress& other, int bits) const {
  for (int bit = 0; bit < bits; ++bit) {
    if (((bytes_[bit / 8] ^ other.bytes_[bit / 8]) & 0x80 >> bit % 8) != 0) return false;
  }
  return true;
}

}  // namespace kestrune::httpsd
