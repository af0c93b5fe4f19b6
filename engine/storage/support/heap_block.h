// The blocks of a heap, and the lists that they are on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/system/memory.h"

// Under the address sanitizer all of a chunk is poisoned but the data of the blocks in use. Only
// the heap's own bookkeeping, marked with this, may touch the rest.
#ifdef KESTRUNE_ADDRESS_SANITIZER
#define HEAP_BOOKKEEPING __attribute__((no_sanitize_address))
#else
#define HEAP_BOOKKEEPING
#endif

namespace kestrune::engine {

inline constexpr size_t HEAP_ALIGNMENT = 16;

constexpr size_t AlignedSize(size_t size) {
  return (size + HEAP_ALIGNMENT - 1) & ~(HEAP_ALIGNMENT - 1);
}

// A node of a circular list, or its sentinel.
struct HeapLink {
  HeapLink* next = this;
  HeapLink* previous = this;

  HEAP_BOOKKEEPING HeapLink* Previous() const { return previous; }

  HEAP_BOOKKEEPING void Append(HeapLink* node) {
    node->next = this;
    node->previous = previous;
    previous->next = node;
    previous = node;
  }

  HEAP_BOOKKEEPING void Unlink() {
    previous->next = next;
    next->previous = previous;
  }
};

// A block's size with its overhead, and its state. A large block has the size 0.
struct BlockTag {
  size_t size;
  bool in_use;
  bool at_edge;  // In a header: the first block of its chunk. In a trailer: the last.
};

// A block, seen from its aligned data. A free one keeps its free-list links from -8 on.
//
//   -12      -8     0            size - 16
//   | header | heap | data ...   | trailer |
//
// `Packing` says where a tag's fields lie in its word: SIZE_SHIFT, IN_USE_BIT and EDGE_BIT.
template <typename Packing>
class HeapBlock {
 public:
  static constexpr size_t OVERHEAD = 16;
  static constexpr size_t MIN_SIZE = OVERHEAD + HEAP_ALIGNMENT;

  explicit HeapBlock(const void* data) : data_(static_cast<uint8_t*>(const_cast<void*>(data))) {}
  static HeapBlock OfLink(HeapLink* link) {
    return HeapBlock(reinterpret_cast<uint8_t*>(link) - HEAP_OFFSET);
  }

  uint8_t* Data() const { return data_; }
  HeapLink* Link() const { return reinterpret_cast<HeapLink*>(data_ + HEAP_OFFSET); }

  BlockTag Header() const { return ReadTag(data_ + HEADER_OFFSET); }
  BlockTag Trailer() const { return ReadTag(data_ + Header().size - OVERHEAD); }
  HeapBlock Following() const { return HeapBlock(data_ + Header().size); }
  HeapBlock Preceding() const { return HeapBlock(data_ - ReadTag(data_ - OVERHEAD).size); }

  void Format(size_t size, bool in_use, bool first, bool last) const {
    WriteTag(data_ + HEADER_OFFSET, {size, in_use, first});
    WriteTag(data_ + size - OVERHEAD, {size, in_use, last});
  }
  void FormatLarge() const { WriteTag(data_ + HEADER_OFFSET, {0, true, true}); }

  HEAP_BOOKKEEPING void* Heap() const { return *reinterpret_cast<void**>(data_ + HEAP_OFFSET); }
  HEAP_BOOKKEEPING void SetHeap(void* heap) const {
    *reinterpret_cast<void**>(data_ + HEAP_OFFSET) = heap;
  }

 private:
  static constexpr ptrdiff_t HEADER_OFFSET = -12;
  static constexpr ptrdiff_t HEAP_OFFSET = -8;
  static constexpr uint32_t STATE_BITS = Packing::IN_USE_BIT | Packing::EDGE_BIT;

  HEAP_BOOKKEEPING static BlockTag ReadTag(const uint8_t* place) {
    const uint32_t word = *reinterpret_cast<const uint32_t*>(place);
    return {(word & ~STATE_BITS) >> Packing::SIZE_SHIFT, (word & Packing::IN_USE_BIT) != 0,
            (word & Packing::EDGE_BIT) != 0};
  }

  HEAP_BOOKKEEPING static void WriteTag(uint8_t* place, BlockTag tag) {
    *reinterpret_cast<uint32_t*>(place) = static_cast<uint32_t>(tag.size) << Packing::SIZE_SHIFT |
                                          (tag.in_use ? Packing::IN_USE_BIT : 0) |
                                          (tag.at_edge ? Packing::EDGE_BIT : 0);
  }

  uint8_t* data_;
};

}  // namespace kestrune::engine
