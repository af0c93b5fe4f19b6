// The engine's way to its default heap. Requests are served one at a time, so it takes no lock.
#pragma once

#include <cstddef>
#include <memory>

namespace kestrune::engine {

// Both answer null when memory runs out; a failed resize leaves the block as it was.
void* EngineAlloc(size_t size);
void* EngineRealloc(size_t new_size, void* block);

// `block` may be null.
void EngineFree(void* block);

// The bytes of system memory that all the engine's heaps hold.
size_t GetHeapSystemBytes();

// The hook is called when memory runs out, and the request is then tried again. Null removes it.
void SetOutOfMemoryHook(void (*hook)());

// The allocator interface of the storage layer. This class answers with the engine heap.
class HeapAllocator {
 public:
  virtual ~HeapAllocator() = default;

  virtual void* Allocate(size_t size) { return EngineAlloc(size); }
  virtual void Free(void* block) { EngineFree(block); }
};

struct EngineDeleter {
  void operator()(void* block) const { EngineFree(block); }
};

// Holds a block of the engine heap until its scope ends.
using OwnedBuffer = std::unique_ptr<void, EngineDeleter>;
using OwnedBlock = OwnedBuffer;

}  // namespace kestrune::engine
