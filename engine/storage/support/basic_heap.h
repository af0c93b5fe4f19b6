// The system's own sub-allocator: chunks of system memory tiled by blocks with boundary tags,
// first fit from the block freed last. One source, built for the engine and for the gateway.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "engine/storage/support/heap_block.h"

namespace kestrune::engine {

// Allocation flags.
inline constexpr uint32_t HEAP_ZERO_FILL = 1;
inline constexpr uint32_t HEAP_MAY_FAIL = 2;  // Answer null on exhaustion, without the policy.
// Creation flag: the heap is used by one thread only.
inline constexpr uint32_t HEAP_NO_LOCK = 4;

enum class HeapRequest { ALLOCATE, REALLOCATE };

// The packing of tags in a program with threads. Its policy derives from this.
struct LockingHeapPolicy {
  using Mutex = std::recursive_mutex;
  static constexpr uint32_t SIZE_SHIFT = 0;
  static constexpr uint32_t IN_USE_BIT = 0x4000;
  static constexpr uint32_t EDGE_BIT = 0x8000;
  static constexpr size_t MAX_BLOCK_SIZE = 0x3FFF;

  static void CountSystemBytes(size_t /*taken*/, size_t /*given_back*/) {}
};

// Besides what `LockingHeapPolicy` shows, a policy gives:
//
//   static bool OnExhaustion(HeapRequest request);
//       True to try again, false to answer null; or it throws.
template <typename Policy>
class BasicHeap {
 public:
  static constexpr size_t DEFAULT_CHUNK_SIZE = 8172;

  struct Destroyer {
    void operator()(BasicHeap* heap) const { DestroyHeap(heap); }
  };
  using Owned = std::unique_ptr<BasicHeap, Destroyer>;

  // Made on first use and never destroyed, so that static objects can free into it to the end.
  static BasicHeap& Default() {
    alignas(BasicHeap) static std::byte room[sizeof(BasicHeap)];
    static BasicHeap* const heap = ::new (room) BasicHeap(0, 0);
    return *heap;
  }

  // A `chunk_size` of 0 or -1 is the default. Null when memory runs out.
  static BasicHeap* CreateHeap(size_t chunk_size = 0, uint32_t flags = 0) {
    void* room = Default().Allocate(sizeof(BasicHeap));
    return room ? ::new (room) BasicHeap(chunk_size, flags) : nullptr;
  }

  // Blocks that are still in use die with their chunks.
  static void DestroyHeap(BasicHeap* heap) {
    while (heap->chunk_count_ > 0) heap->ReleaseChunk(static_cast<Chunk*>(heap->chunks_.previous));
    heap->~BasicHeap();
    Free(heap);
  }

  void* Allocate(size_t size, uint32_t flags = 0) {
    const auto lock = Lock();
    return Persist(HeapRequest::ALLOCATE, flags, [&] { return TryAllocate(size, flags); });
  }

  // A null `block` is allocated from this heap; any other stays in its own. A failed resize leaves
  // the block as it was.
  void* Reallocate(void* block, size_t new_size, uint32_t flags = 0) {
    if (!block) return Allocate(new_size, flags);
    if (new_size <= MAX_REQUEST && AlignedSize(new_size) == BlockSize(block)) return block;
    BasicHeap& heap = HeapOf(Block(block));
    const auto lock = heap.Lock();
    return Persist(HeapRequest::REALLOCATE, flags,
                   [&] { return heap.TryResize(Block(block), new_size, flags); });
  }

  // `block` must not be null.
  static void Free(void* block) {
    BasicHeap& heap = HeapOf(Block(block));
    const auto lock = heap.Lock();
    heap.Release(Block(block));
  }

  // The usable bytes: at least as many as were asked for.
  static size_t BlockSize(const void* data) {
    const Block block(data);
    const size_t size = block.Header().size;
    return size == 0 ? ChunkOf(block)->size - CHUNK_OVERHEAD : size - Block::OVERHEAD;
  }

  size_t ChunkSize() const { return chunk_size_; }
  size_t ChunkCount() const { return chunk_count_; }  // Large blocks included.
  size_t FreeBlockCount() const { return free_count_; }

 private:
  using Block = HeapBlock<Policy>;

  // One piece of system memory: the home of small blocks, or of one large block.
  struct alignas(HEAP_ALIGNMENT) Chunk : HeapLink {
    size_t size;
  };

  static constexpr size_t FIRST_DATA = sizeof(Chunk) + Block::OVERHEAD;
  static constexpr size_t CHUNK_OVERHEAD = FIRST_DATA + sizeof(uint32_t);  // With the last trailer.
  static constexpr size_t MAX_CHUNK_SIZE =
      (Policy::MAX_BLOCK_SIZE - Block::OVERHEAD) / HEAP_ALIGNMENT * HEAP_ALIGNMENT;
  static constexpr size_t MAX_REQUEST = SIZE_MAX / 2;

  BasicHeap(size_t chunk_size, uint32_t flags) : flags_(flags) {
    if (chunk_size == 0 || chunk_size == SIZE_MAX) chunk_size = DEFAULT_CHUNK_SIZE;
    chunk_size_ = AlignedSize(std::min(chunk_size, MAX_CHUNK_SIZE));
  }

  static BasicHeap& HeapOf(Block block) { return *static_cast<BasicHeap*>(block.Heap()); }
  static Chunk* ChunkOf(Block first) { return reinterpret_cast<Chunk*>(first.Data() - FIRST_DATA); }
  static Block FirstOf(Chunk* chunk) {
    return Block(reinterpret_cast<uint8_t*>(chunk) + FIRST_DATA);
  }

  std::unique_lock<typename Policy::Mutex> Lock() {
    if (flags_ & HEAP_NO_LOCK) return {};
    return std::unique_lock(mutex_);
  }

  template <typename Attempt>
  static void* Persist(HeapRequest request, uint32_t flags, Attempt attempt) {
    for (;;) {
      if (void* data = attempt()) return data;
      if ((flags & HEAP_MAY_FAIL) || !Policy::OnExhaustion(request)) return nullptr;
    }
  }

  void* TryAllocate(size_t size, uint32_t flags) {
    if (size > MAX_REQUEST) return nullptr;
    size = AlignedSize(size);
    uint8_t* data = size > chunk_size_ ? AllocateLarge(size) : AllocateSmall(size);
    if (!data) return nullptr;
    Block(data).SetHeap(this);
    platform::Unpoison(data, BlockSize(data));
    if (flags & HEAP_ZERO_FILL) std::memset(data, 0, BlockSize(data));
    return data;
  }

  uint8_t* AllocateLarge(size_t size) {
    Chunk* chunk = AddChunk(size);
    if (!chunk) return nullptr;
    FirstOf(chunk).FormatLarge();
    return FirstOf(chunk).Data();
  }

  uint8_t* AllocateSmall(size_t size) {
    const size_t need = std::max(size + Block::OVERHEAD, Block::MIN_SIZE);
    for (HeapLink* link = free_.Previous(); link != &free_; link = link->Previous()) {
      const Block block = Block::OfLink(link);
      if (block.Header().size < need) continue;
      RemoveFree(block);
      return Cut(block, need);
    }
    Chunk* chunk = AddChunk(chunk_size_);
    if (!chunk) return nullptr;
    FirstOf(chunk).Format(chunk_size_ + Block::OVERHEAD, false, true, true);
    return Cut(FirstOf(chunk), need);
  }

  // Puts `need` bytes of a free block to use; the rest stays free if it can be a block.
  uint8_t* Cut(Block block, size_t need) {
    const BlockTag header = block.Header();
    const bool last = block.Trailer().at_edge;
    if (header.size - need < Block::MIN_SIZE) {
      block.Format(header.size, true, header.at_edge, last);
    } else {
      block.Format(need, true, header.at_edge, false);
      block.Following().Format(header.size - need, false, false, last);
      InsertFree(block.Following());
    }
    return block.Data();
  }

  void* TryResize(Block block, size_t new_size, uint32_t flags) {
    if (new_size > MAX_REQUEST) return nullptr;
    const size_t old_size = BlockSize(block.Data());
    if (old_size > chunk_size_ && new_size > chunk_size_) {
      return ResizeLarge(block, old_size, AlignedSize(new_size), flags);
    }
    void* data = TryAllocate(new_size, flags);
    if (!data) return nullptr;
    std::memcpy(data, block.Data(), std::min(old_size, new_size));
    Release(block);
    return data;
  }

  void* ResizeLarge(Block block, size_t old_size, size_t new_size, uint32_t flags) {
    Chunk* old_chunk = ChunkOf(block);
    old_chunk->Unlink();
    auto* chunk =
        static_cast<Chunk*>(platform::ResizeSystemMemory(old_chunk, new_size + CHUNK_OVERHEAD));
    chunks_.Append(chunk ? chunk : old_chunk);
    if (!chunk) return nullptr;
    Policy::CountSystemBytes(new_size, old_size);
    chunk->size = new_size + CHUNK_OVERHEAD;
    uint8_t* data = FirstOf(chunk).Data();
    platform::Unpoison(data, new_size);
    if ((flags & HEAP_ZERO_FILL) && new_size > old_size) {
      std::memset(data + old_size, 0, new_size - old_size);
    }
    return data;
  }

  // Merges the block with its free neighbours. A chunk that is wholly free goes back at once.
  void Release(Block block) {
    size_t size = block.Header().size;
    if (size == 0) return ReleaseChunk(ChunkOf(block));

    platform::Poison(block.Data(), size - Block::OVERHEAD);
    bool last = block.Trailer().at_edge;
    if (!last && !block.Following().Header().in_use) {
      const Block following = block.Following();
      RemoveFree(following);
      size += following.Header().size;
      last = following.Trailer().at_edge;
    }
    if (!block.Header().at_edge && !block.Preceding().Header().in_use) {
      block = block.Preceding();
      RemoveFree(block);
      size += block.Header().size;
    }
    if (size == chunk_size_ + Block::OVERHEAD) return ReleaseChunk(ChunkOf(block));
    block.Format(size, false, block.Header().at_edge, last);
    InsertFree(block);
  }

  void InsertFree(Block block) {
    free_.Append(block.Link());
    ++free_count_;
  }

  void RemoveFree(Block block) {
    block.Link()->Unlink();
    --free_count_;
  }

  Chunk* AddChunk(size_t data_size) {
    const size_t size = data_size + CHUNK_OVERHEAD;
    void* memory = platform::AllocateSystemMemory(size);
    if (!memory) return nullptr;
    Policy::CountSystemBytes(size, 0);
    Chunk* chunk = ::new (memory) Chunk;
    chunk->size = size;
    chunks_.Append(chunk);
    ++chunk_count_;
    platform::Poison(chunk + 1, size - sizeof(Chunk));
    return chunk;
  }

  void ReleaseChunk(Chunk* chunk) {
    chunk->Unlink();
    --chunk_count_;
    Policy::CountSystemBytes(0, chunk->size);
    platform::FreeSystemMemory(chunk);
  }

  uint32_t flags_;
  size_t chunk_size_;
  HeapLink chunks_;  // Newest at the tail.
  HeapLink free_;    // Likewise.
  size_t chunk_count_ = 0;
  size_t free_count_ = 0;
  typename Policy::Mutex mutex_;
};

}  // namespace kestrune::engine
