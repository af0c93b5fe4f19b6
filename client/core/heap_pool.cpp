/*
 * Hands out memory in blocks cut from chunks of system memory, and takes it back. Allocate gives a
 * request above the chunk size a system allocation of its own, and cuts others from a ring of free
 * blocks or, failing that, from a new chunk. Tags at both ends of a small block let Free find and
 * merge free neighbours, and a chunk that becomes wholly free goes back to the system. The prefix
 * before the data names the owning pool, so PoolFree and PoolRealloc need only the data's address.
 */
#include "client/core/heap_pool.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/system/memory.h"

namespace kestrune::client {
namespace {

// A tag is a block's size and two marks. Size 0 is a large block.
constexpr uint16_t SIZE_BITS = 0x3FFF;
constexpr uint16_t EDGE_MARK = 0x4000;  // The chunk begins (head tag) or ends (end tag) here.
constexpr uint16_t IN_USE_MARK = 0x8000;

constexpr size_t PREFIX_SIZE = HeapPool::ALIGNMENT;
constexpr size_t TAG_SIZE = sizeof(uint16_t);
constexpr size_t MIN_BLOCK_SIZE = 2 * HeapPool::ALIGNMENT;
// Block sizes must fit in 14 bits: the largest chunk size, 16320, makes a block of 16352, below
// 16384.
constexpr size_t MAX_CHUNK_SIZE = SIZE_BITS + 1 - 2 * MIN_BLOCK_SIZE;

// The address sanitizer can only leave the end tag open with the bytes that share its word.
constexpr size_t OPEN_TAIL_SIZE = 8;

constexpr size_t BlockSizeFor(size_t data_size) {
  // Rounds up to a multiple of 16: 100 bytes of data need 16 + 100 + 2 = 118, so the block has
  // 128.
  const size_t padded = PREFIX_SIZE + data_size + TAG_SIZE + HeapPool::ALIGNMENT - 1;
  return padded - padded % HeapPool::ALIGNMENT;
}
static_assert(BlockSizeFor(0) == MIN_BLOCK_SIZE);

// Puts `node` into `ring` before its present head, as the new head.
template <typename Node>
void PushOnRing(Node*& ring, Node* node) {
  // In an empty ring the node becomes its own neighbour on both sides, so the lines below need no
  // null checks.
  node->next = ring != nullptr ? ring : node;
  node->previous = ring != nullptr ? ring->previous : node;
  node->previous->next = node;
  node->next->previous = node;
  ring = node;
}

template <typename Node>
void RemoveFromRing(Node*& ring, Node* node) {
  node->previous->next = node->next;
  node->next->previous = node->previous;
  if (ring == node) ring = node->next != node ? node->next : nullptr;
}

}  // namespace

//            0          8       16
//   in use   | head tag | owner | data ...             | end tag |
//   free     | head tag | next  | previous |           | end tag |
struct HeapPool::Block {
  static Block* Of(void* data) { return At(static_cast<char*>(data) - PREFIX_SIZE); }
  static Block* At(char* address) { return reinterpret_cast<Block*>(address); }

  char* Start() { return reinterpret_cast<char*>(this); }
  void* Data() { return Start() + PREFIX_SIZE; }
  size_t Size() const { return head & SIZE_BITS; }
  bool IsLarge() const { return Size() == 0; }
  uint16_t& EndTag() { return *reinterpret_cast<uint16_t*>(Start() + Size() - TAG_SIZE); }

  // The end tag is found through the size in `head`, so `head` must be written first.
  void SetTags(size_t size, unsigned head_marks, unsigned end_marks) {
    head = static_cast<uint16_t>(size | head_marks);
    EndTag() = static_cast<uint16_t>(size | end_marks);
  }

  void Absorb(Block* following) {
    // The in-use marks are dropped, and only the outer edge marks survive the merge.
    SetTags(Size() + following->Size(), head & EDGE_MARK, following->EndTag() & EDGE_MARK);
  }

  // The neighbours in the chunk, if they are free.
  Block* FreeBlockBehind() {
    // Past an edge lies memory outside the chunk, so the mark is tested before the neighbour's tag
    // is read.
    if (EndTag() & EDGE_MARK) return nullptr;
    Block* behind = At(Start() + Size());
    return behind->head & IN_USE_MARK ? nullptr : behind;
  }
  Block* FreeBlockAhead() {
    if (head & EDGE_MARK) return nullptr;
    const uint16_t tag = *reinterpret_cast<uint16_t*>(Start() - TAG_SIZE);
    return tag & IN_USE_MARK ? nullptr : At(Start() - (tag & SIZE_BITS));
  }

  void PoisonFrom(size_t offset) {
    // For 100 bytes in a block of 128 this closes offsets 116 to 119. The last 8 bytes stay open,
    // since the next block reads the end tag there.
    const size_t end = Size() - OPEN_TAIL_SIZE;
    if (offset < end) platform::Poison(Start() + offset, end - offset);
  }

  uint16_t head;
  union {
    HeapPool* owner;
    Block* next;
  };
  Block* previous;
};

// One allocation of system memory: this header, then blocks that tile the rest, or one large block.
struct alignas(HeapPool::ALIGNMENT) HeapPool::Chunk {
  static Chunk* Of(Block* first) { return reinterpret_cast<Chunk*>(first) - 1; }
  Block* FirstBlock() { return reinterpret_cast<Block*>(this + 1); }

  Chunk* next;
  Chunk* previous;
};

HeapPool::HeapPool(size_t chunk_size)
    : chunk_size_(chunk_size == 0 ? DEFAULT_CHUNK_SIZE : std::min(chunk_size, MAX_CHUNK_SIZE)) {}

HeapPool::~HeapPool() {
  while (chunks_ != nullptr) ReleaseChunk(chunks_->FirstBlock());
}

void* HeapPool::Allocate(size_t size) noexcept {
  Block* block = size > chunk_size_ ? TakeLargeBlock(size) : TakeSmallBlock(size);
  if (block == nullptr) return nullptr;
  // `owner` shares its place with `next`, so it may be written only once the block is off the
  // ring.
  block->owner = this;
  return block->Data();
}

HeapPool::Block* HeapPool::TakeLargeBlock(size_t size) {
  Block* block = size < PTRDIFF_MAX / 2 ? AddChunk(PREFIX_SIZE + size) : nullptr;
  // The size bits stay 0, which is what marks the block as large. It has no end tag.
  if (block != nullptr) block->head = IN_USE_MARK;
  return block;
}

HeapPool::Block* HeapPool::TakeSmallBlock(size_t size) {
  const size_t need = BlockSizeFor(size);
  Block* block = TakeFreeBlock(need);
  if (block == nullptr) {
    block = AddChunk(BlockSizeFor(chunk_size_));
    if (block == nullptr) return nullptr;
    block->SetTags(BlockSizeFor(chunk_size_), EDGE_MARK, EDGE_MARK);
  }
  platform::Unpoison(block, block->Size());

  // A rest below 32 bytes could not be a block of its own and stays with this one. Of a fresh 8208
  // bytes, a need of 128 leaves 8080.
  if (const size_t spare = block->Size() - need; spare >= MIN_BLOCK_SIZE) {
    Block* rest = Block::At(block->Start() + need);
    // The rest is tagged first, because block->EndTag() is found through the old size, which the
    // next line replaces.
    rest->SetTags(spare, 0, block->EndTag() & EDGE_MARK);
    block->SetTags(need, block->head & EDGE_MARK, 0);
    AddFreeBlock(rest);
  }
  block->head |= IN_USE_MARK;
  block->EndTag() |= IN_USE_MARK;
  block->PoisonFrom(PREFIX_SIZE + size);
  return block;
}

HeapPool::Block* HeapPool::TakeFreeBlock(size_t need) {
  Block* const first = rover_;
  if (first == nullptr) return nullptr;
  while (rover_->Size() < need) {
    rover_ = rover_->next;
    if (rover_ == first) return nullptr;
  }
  Block* block = rover_;
  RemoveFromRing(rover_, block);
  return block;
}

void HeapPool::AddFreeBlock(Block* block) {
  // The block becomes the rover, so the next search tries it first.
  PushOnRing(rover_, block);
  block->PoisonFrom(sizeof(Block));
}

HeapPool::Block* HeapPool::AddChunk(size_t size) {
  auto* chunk = static_cast<Chunk*>(platform::AllocateSystemMemory(sizeof(Chunk) + size));
  if (chunk == nullptr) return nullptr;
  PushOnRing(chunks_, chunk);
  return chunk->FirstBlock();
}

void HeapPool::ReleaseChunk(Block* first_block) {
  Chunk* chunk = Chunk::Of(first_block);
  RemoveFromRing(chunks_, chunk);
  platform::FreeSystemMemory(chunk);
}

void HeapPool::Free(Block* block) {
  // This comes first because a large block has no end tag for the steps below to read.
  if (block->IsLarge()) return ReleaseChunk(block);

  platform::Unpoison(block, block->Size());
  block->SetTags(block->Size(), block->head & EDGE_MARK, block->EndTag() & EDGE_MARK);
  if (Block* behind = block->FreeBlockBehind()) {
    RemoveFromRing(rover_, behind);
    block->Absorb(behind);
  }
  if (Block* ahead = block->FreeBlockAhead()) {
    RemoveFromRing(rover_, ahead);
    ahead->Absorb(block);
    block = ahead;
  }
  // Both edge marks on one block mean that it fills its chunk.
  if (block->head & block->EndTag() & EDGE_MARK) return ReleaseChunk(block);
  AddFreeBlock(block);
}

void* HeapPool::ResizeLargeBlock(Block* block, size_t size) {
  if (size >= PTRDIFF_MAX / 2) return nullptr;
  Chunk* chunk = Chunk::Of(block);
  RemoveFromRing(chunks_, chunk);  // It may move.
  void* resized = platform::ResizeSystemMemory(chunk, sizeof(Chunk) + PREFIX_SIZE + size);
  if (resized != nullptr) chunk = static_cast<Chunk*>(resized);
  // After a failure this puts the old chunk back on the ring.
  PushOnRing(chunks_, chunk);
  return resized != nullptr ? chunk->FirstBlock()->Data() : nullptr;
}

void* HeapPool::do_allocate(size_t size, size_t alignment) {
  void* data = alignment <= ALIGNMENT ? Allocate(size) : nullptr;
  if (data == nullptr) throw std::bad_alloc();
  return data;
}

void HeapPool::do_deallocate(void* data, size_t, size_t) { PoolFree(data); }

HeapPool& DefaultPool() {
  // Never destroyed: a program may close its handles while its statics are being destroyed.
  alignas(HeapPool) static char room[sizeof(HeapPool)];
  static HeapPool* const pool = new (room) HeapPool;
  return *pool;
}

OwnedPool PoolCreate(size_t chunk_size) {
  return OwnedPool(new (DefaultPool().allocate(sizeof(HeapPool))) HeapPool(chunk_size));
}

void PoolDestroy::operator()(HeapPool* pool) const noexcept {
  // The pool's record lies in the default pool, so it is still there after the destructor has
  // released the chunks, and is freed last.
  pool->~HeapPool();
  PoolFree(pool);
}

void* PoolAlloc(HeapPool* pool, size_t size) noexcept {
  return (pool != nullptr ? *pool : DefaultPool()).Allocate(size);
}

void* PoolAllocZeroed(HeapPool* pool, size_t count, size_t size) noexcept {
  // The division finds a product that would overflow, and the test for 0 protects the division.
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  void* data = PoolAlloc(pool, count * size);
  return data != nullptr ? std::memset(data, 0, count * size) : nullptr;
}

// `data` must be a live block, not null. A small block is moved even when the new size would fit
// in it.
void* PoolRealloc(void* data, size_t size) noexcept {
  HeapPool::Block* block = HeapPool::Block::Of(data);
  HeapPool& pool = *block->owner;
  if (block->IsLarge() && size > pool.chunk_size_) return pool.ResizeLargeBlock(block, size);

  void* moved = pool.Allocate(size);
  if (moved == nullptr) return nullptr;
  // A large block gets here only when it shrinks to the chunk size or less, so all `size` bytes
  // exist in it. A small block of 128 has room for 110, and those past its first request may be
  // poisoned, so they are opened before the copy.
  const size_t kept =
      block->IsLarge() ? size : std::min(size, block->Size() - PREFIX_SIZE - TAG_SIZE);
  platform::Unpoison(data, kept);
  std::memcpy(moved, data, kept);
  pool.Free(block);
  return moved;
}

void PoolFree(void* data) noexcept {
  if (data == nullptr) return;
  HeapPool::Block* block = HeapPool::Block::Of(data);
  block->owner->Free(block);
}

}  // namespace kestrune::client
