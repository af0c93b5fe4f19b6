// Numbers in one to five bytes: groups of seven bits, the most significant first, with bit 7 set in
// every byte but the last. Each continuation adds a bias of one, so a value has only one form.
#pragma once

#include <cstdint>

#include "engine/storage/pages/damage.h"
#include "engine/storage/streams/block_address.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {

inline constexpr size_t MAX_VARINT_SIZE = 5;
inline constexpr uint8_t VARINT_MORE = 0x80;
inline constexpr uint8_t VARINT_GROUP = 0x7F;
inline constexpr int VARINT_GROUP_BITS = 7;

constexpr size_t VarintSize(uint32_t value) {
  size_t size = 1;
  for (; (value >>= VARINT_GROUP_BITS) != 0; --value) ++size;
  return size;
}

// The writers return the number of bytes written at the start of `out`.
inline size_t WriteVarint(uint32_t value, ByteSpan out) {
  const size_t size = VarintSize(value);
  uint8_t* byte = Slice(out, 0, size).data() + size;
  *--byte = value & VARINT_GROUP;
  while ((value >>= VARINT_GROUP_BITS) != 0) *--byte = (--value & VARINT_GROUP) | VARINT_MORE;
  return size;
}

// The readers take their bytes off the front of `in`, and raise "damaged page" if it ends first.
inline uint32_t ReadVarint(ByteView& in) {
  uint32_t value = 0;
  for (size_t size = 1;; ++size, ++value) {
    CheckSound(size <= in.size() && size <= MAX_VARINT_SIZE);
    const uint8_t byte = in[size - 1];
    value = (value << VARINT_GROUP_BITS) | (byte & VARINT_GROUP);
    if ((byte & VARINT_MORE) == 0) {
      in = in.subspan(size);
      return value;
    }
  }
}

inline uint16_t ReadVarint16(ByteView& in) { return static_cast<uint16_t>(ReadVarint(in)); }

// A block address is its page and then its offset, or the single byte 0 when it is null.
constexpr size_t BlockAddressSize(BlockAddress address) {
  return address.page == 0 ? 1 : VarintSize(address.page) + VarintSize(address.offset);
}

inline size_t WriteBlockAddress(BlockAddress address, ByteSpan out) {
  const size_t size = WriteVarint(address.page, out);
  return address.IsNull() ? size : size + WriteVarint(address.offset, out.subspan(size));
}

inline BlockAddress ReadBlockAddress(ByteView& in) {
  const uint32_t page = ReadVarint(in);
  return page == 0 ? BlockAddress{} : BlockAddress{page, ReadVarint16(in)};
}

}  // namespace kestrune::engine
