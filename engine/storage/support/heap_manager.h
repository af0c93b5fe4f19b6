// The engine's build of the heap: no lock, a count of the system memory held, and null or a hook
// when memory runs out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/storage/support/basic_heap.h"

namespace kestrune::engine {

struct EngineHeapPolicy {
  struct Mutex {
    void lock() {}
    void unlock() {}
  };
  static constexpr uint32_t SIZE_SHIFT = 2;
  static constexpr uint32_t IN_USE_BIT = 2;
  static constexpr uint32_t EDGE_BIT = 1;
  static constexpr size_t MAX_BLOCK_SIZE = 0xFFFF;

  static void CountSystemBytes(size_t taken, size_t given_back);
  static bool OnExhaustion(HeapRequest request);
};

using HeapManager = BasicHeap<EngineHeapPolicy>;

}  // namespace kestrune::engine
