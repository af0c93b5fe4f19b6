// The client heap: a default pool for the process, and a pool for each open infobase that goes
// back to the system with it. A pool carves chunks into boundary-tagged blocks, next fit. It has no
// lock. Containers reach it as a memory resource, classes by deriving from PoolObject.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>

namespace kestrune::client {

class HeapPool final : public std::pmr::memory_resource {
 public:
  static constexpr size_t DEFAULT_CHUNK_SIZE = 8176;
  static constexpr size_t ALIGNMENT = 16;

  // A request of more than `chunk_size` bytes gets system memory of its own. 0 is the default.
  explicit HeapPool(size_t chunk_size = 0);
  HeapPool(const HeapPool&) = delete;

  // Releases everything, whether or not it was freed.
  ~HeapPool() override;

  // Null when the system has no more memory.
  void* Allocate(size_t size) noexcept;

  // Whether it holds no system memory.
  bool IsEmpty() const { return chunks_ == nullptr; }

 private:
  friend void PoolFree(void* data) noexcept;
  friend void* PoolRealloc(void* data, size_t size) noexcept;
  struct Block;
  struct Chunk;

  void* do_allocate(size_t size, size_t alignment) override;
  void do_deallocate(void* data, size_t size, size_t alignment) override;
  bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

  Block* TakeLargeBlock(size_t size);
  Block* TakeSmallBlock(size_t size);
  Block* TakeFreeBlock(size_t need);
  void AddFreeBlock(Block* block);
  Block* AddChunk(size_t size);
  void ReleaseChunk(Block* first_block);
  void* ResizeLargeBlock(Block* block, size_t size);
  void Free(Block* block);

  size_t chunk_size_;
  Chunk* chunks_ = nullptr;  // A ring of the chunks and large blocks.
  Block* rover_ = nullptr;   // Where in the ring of free blocks the next search begins.
};

HeapPool& DefaultPool();

// A pool whose own record lies in the default pool. Throws when memory runs out.
struct PoolDestroy {
  void operator()(HeapPool* pool) const noexcept;
};
using OwnedPool = std::unique_ptr<HeapPool, PoolDestroy>;
OwnedPool PoolCreate(size_t chunk_size = 0);

// A null `pool` is the default pool. These answer null when memory runs out.
void* PoolAlloc(HeapPool* pool, size_t size) noexcept;
void* PoolAllocZeroed(HeapPool* pool, size_t count, size_t size) noexcept;

// The block stays in its pool. After a failure the old block is still valid.
void* PoolRealloc(void* data, size_t size) noexcept;

// A block knows its pool. Null is ignored.
void PoolFree(void* data) noexcept;

// A base for classes that live in a pool: `new (pool) Handle(...)`, and plain `delete`.
struct PoolObject {
  static void* operator new(size_t size, HeapPool& pool) { return pool.allocate(size); }
  static void operator delete(void* data, HeapPool&) { PoolFree(data); }
  static void operator delete(void* data) { PoolFree(data); }
};

}  // namespace kestrune::client
