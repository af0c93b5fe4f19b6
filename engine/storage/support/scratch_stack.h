// Last-in first-out memory for short-lived buffers: taking and giving back only move a pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "engine/storage/support/engine_object.h"
#include "engine/storage/support/heap_manager.h"

namespace kestrune::engine {

class ScratchStack : public EngineObject {
 public:
  static constexpr size_t PAGE_BYTES = 4096;
  static constexpr size_t HEADER_BYTES = 16;
  static constexpr size_t MAX_BLOCK = PAGE_BYTES - HEADER_BYTES;

  // `chunk_size` is that of the stack's own heap; 0 is the default.
  explicit ScratchStack(size_t chunk_size = 0);
  ScratchStack(const ScratchStack&) = delete;
  ScratchStack& operator=(const ScratchStack&) = delete;
  ~ScratchStack() override;

  // The engine's one stack. It is made by `RunEngineInit`, or by its first use if that is sooner.
  static ScratchStack& Global();

  // Raises "out of memory" if no page can be had, or if `size` is above MAX_BLOCK.
  void* Allocate(size_t size) {
    size = AlignedSize(size);
    if (size > static_cast<size_t>(top_ - floor_)) Grow(size);
    return top_ -= size;
  }

  // Blocks are given back strictly in reverse order, each with the size that it was taken with.
  void Release(void* block, size_t size) {
    while (block != top_) PopPage();
    top_ += AlignedSize(size);
  }

 private:
  struct Page;

  void Grow(size_t size);
  void PopPage();

  HeapManager::Owned heap_;
  Page* page_ = nullptr;
  Page* spare_ = nullptr;   // The page popped last, kept for the next push.
  uint8_t* top_ = nullptr;  // Moves down.
  uint8_t* floor_ = nullptr;
};

// An object that lives on the scratch stack for the length of a scope.
template <typename Object>
class ScratchHolder {
  static_assert(sizeof(Object) <= ScratchStack::MAX_BLOCK);

 public:
  template <typename... Arguments>
  explicit ScratchHolder(Arguments&&... arguments)
      : object_(::new (room_.block) Object(std::forward<Arguments>(arguments)...)) {}
  ScratchHolder(const ScratchHolder&) = delete;
  ScratchHolder& operator=(const ScratchHolder&) = delete;
  ~ScratchHolder() { object_->~Object(); }

  Object& operator*() const { return *object_; }
  Object* operator->() const { return object_; }

 private:
  // A member of its own, so that the bytes go back even if the object's constructor throws.
  struct Room {
    ~Room() { ScratchStack::Global().Release(block, sizeof(Object)); }
    void* block = ScratchStack::Global().Allocate(sizeof(Object));
  };

  Room room_;
  Object* object_;
};

}  // namespace kestrune::engine
