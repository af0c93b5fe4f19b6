// Little-endian access to stored and sent bytes. Every access is checked against its span, so a
// damaged offset or length can never reach memory outside it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace kestrune {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;
using ByteSpan = std::span<uint8_t>;

// Thrown by an access that would leave its span.
class OutOfBounds : public std::out_of_range {
 public:
  OutOfBounds() : std::out_of_range("an offset or length lies outside its buffer") {}
};

[[noreturn]] void ThrowOutOfBounds();

// The `length` bytes of `bytes` from `offset` on.
template <typename Byte, size_t EXTENT>
std::span<Byte> Slice(std::span<Byte, EXTENT> bytes, size_t offset, size_t length) {
  if (offset > bytes.size() || length > bytes.size() - offset) ThrowOutOfBounds();
  return {bytes.data() + offset, length};
}

// The bytes of `bytes` from `offset` to its end.
template <typename Byte, size_t EXTENT>
std::span<Byte> Slice(std::span<Byte, EXTENT> bytes, size_t offset) {
  if (offset > bytes.size()) ThrowOutOfBounds();
  return {bytes.data() + offset, bytes.size() - offset};
}

static_assert(std::endian::native == std::endian::little, "Load and Store would have to swap");

template <typename Number>
Number Load(ByteView bytes, size_t offset) {
  Number value;
  std::memcpy(&value, Slice(bytes, offset, sizeof value).data(), sizeof value);
  return value;
}

template <typename Number>
void Store(ByteSpan bytes, size_t offset, Number value) {
  std::memcpy(Slice(bytes, offset, sizeof value).data(), &value, sizeof value);
}

inline uint8_t LoadU8(ByteView bytes, size_t offset) { return Load<uint8_t>(bytes, offset); }
inline uint16_t LoadU16(ByteView bytes, size_t offset) { return Load<uint16_t>(bytes, offset); }
inline uint32_t LoadU32(ByteView bytes, size_t offset) { return Load<uint32_t>(bytes, offset); }

inline void StoreU8(ByteSpan bytes, size_t offset, uint8_t value) { Store(bytes, offset, value); }
inline void StoreU16(ByteSpan bytes, size_t offset, uint16_t value) { Store(bytes, offset, value); }
inline void StoreU32(ByteSpan bytes, size_t offset, uint32_t value) { Store(bytes, offset, value); }

// Copies `source` into `bytes` at `offset`. The two may overlap.
inline void StoreBytes(ByteSpan bytes, size_t offset, ByteView source) {
  const ByteSpan target = Slice(bytes, offset, source.size());
  if (!source.empty()) std::memmove(target.data(), source.data(), source.size());
}

inline void AppendU16(Bytes& bytes, uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

inline void AppendU32(Bytes& bytes, uint32_t value) {
  AppendU16(bytes, static_cast<uint16_t>(value));
  AppendU16(bytes, static_cast<uint16_t>(value >> 16));
}

inline void AppendBytes(Bytes& bytes, ByteView more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
}

inline ByteView AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::string_view AsText(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The text in a fixed field: up to its first NUL, or the whole field when it has none.
inline std::string_view TextInField(ByteView field) {
  const std::string_view text = AsText(field);
  return text.substr(0, text.find('\0'));
}

}  // namespace kestrune
