#pragma once

#include <cstddef>
#include <new>

#include "engine/storage/support/engine_heap.h"

namespace kestrune::engine {

// The root of the engine's classes: objects made with `new` live on the engine heap.
class EngineObject {
 public:
  virtual ~EngineObject() = default;

  static void* operator new(size_t size) {
    void* block = EngineAlloc(size);
    if (!block) throw std::bad_alloc();
    return block;
  }
  static void operator delete(void* block) { EngineFree(block); }

 protected:
  EngineObject() = default;
  EngineObject(const EngineObject&) = default;
  EngineObject& operator=(const EngineObject&) = default;
};

// Deletes whatever a pointer variable holds when the scope ends, and clears the variable.
template <typename Object>
class PointerSlotGuard {
 public:
  explicit PointerSlotGuard(Object*& slot) : slot_(slot) {}
  PointerSlotGuard(const PointerSlotGuard&) = delete;
  PointerSlotGuard& operator=(const PointerSlotGuard&) = delete;
  ~PointerSlotGuard() {
    delete slot_;
    slot_ = nullptr;
  }

 private:
  Object*& slot_;
};

template <typename Object>
using ObjectSlotGuard = PointerSlotGuard<Object>;

}  // namespace kestrune::engine
