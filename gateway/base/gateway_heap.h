// The gateway's build of the heap: it has a lock, and raises an error when memory runs out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/storage/support/basic_heap.h"

namespace kestrune::gateway {

struct GatewayHeapPolicy : engine::LockingHeapPolicy {
  [[noreturn]] static bool OnExhaustion(engine::HeapRequest request);
};

using HeapManager = engine::BasicHeap<GatewayHeapPolicy>;

// Puts a standard container on the default heap.
template <typename Element>
struct GatewayAllocator {
  using value_type = Element;

  GatewayAllocator() = default;
  template <typename Other>
  GatewayAllocator(const GatewayAllocator<Other>&) {}

  Element* allocate(size_t count) {
    return static_cast<Element*>(HeapManager::Default().Allocate(count * sizeof(Element)));
  }
  void deallocate(Element* block, size_t) { HeapManager::Free(block); }
  bool operator==(const GatewayAllocator&) const = default;
};

using HeapBytes = std::vector<uint8_t, GatewayAllocator<uint8_t>>;

// The base of a class whose objects live on the default heap. When memory runs out, `new` gives
// null instead of raising.
struct GatewayObject {
  static void* operator new(size_t size) noexcept {
    return HeapManager::Default().Allocate(size, engine::HEAP_MAY_FAIL);
  }
  static void operator delete(void* block) { HeapManager::Free(block); }
};

// A shared object on the default heap.
template <typename Object, typename... Arguments>
std::shared_ptr<Object> MakeShared(Arguments&&... arguments) {
  return std::allocate_shared<Object>(GatewayAllocator<Object>(),
                                      std::forward<Arguments>(arguments)...);
}

}  // namespace kestrune::gateway
