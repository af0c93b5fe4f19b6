/*
 * Tests the heaps and the scratch stack by what a caller can observe: contents, addresses, chunk
 * counts and the bytes taken from the system. Churn is the shared random load, run on one thread
 * for the engine's heap and on four for the locking one. NoMemory makes the system refuse memory
 * for a scope, which shows both the answers on exhaustion and whether freed memory is reused.
 */
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "engine/storage/support/engine_heap.h"
#include "engine/storage/support/errmsg.h"
#include "engine/storage/support/heap_manager.h"
#include "engine/storage/support/scratch_stack.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {
namespace {

struct RaisingPolicy : LockingHeapPolicy {
  // Throwing the request itself gives the exhaustion test a type to expect.
  static bool OnExhaustion(HeapRequest request) { throw request; }
};
using LockingHeap = BasicHeap<RaisingPolicy>;

struct NoMemory {
  NoMemory() { platform::RefuseSystemMemory(true); }
  ~NoMemory() { platform::RefuseSystemMemory(false); }
};

// Allocates, resizes and frees at random. Each block holds a byte of its own throughout.
template <typename Heap>
void Churn(Heap& heap, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<ByteSpan> blocks(100);
  for (int step = 0; step < 5000; ++step) {
    // The index of a block is also its fill byte. If two blocks overlapped, or a resize lost
    // bytes, the count of that byte would fall short of the size.
    const auto mark = static_cast<uint8_t>(random() % blocks.size());
    ByteSpan& block = blocks[mark];
    const size_t size = 1 + random() % (random() % 8 == 0 ? 20000 : 300);
    if (block.data() && random() % 2) {
      ASSERT_EQ(std::ranges::count(block, mark), std::ssize(block));
      Heap::Free(std::exchange(block, {}).data());
      continue;
    }
    // Taken before `block` is overwritten. Growing from 100 to 300 bytes keeps 100, shrinking to
    // 40 keeps 40; bytes beyond that have no defined content yet.
    const size_t kept = std::min(size, block.size());
    // An empty slot passes null here, so the same call also makes new blocks.
    block = {static_cast<uint8_t*>(heap.Reallocate(block.data(), size)), size};
    ASSERT_EQ(reinterpret_cast<uintptr_t>(block.data()) % HEAP_ALIGNMENT, 0u);
    ASSERT_GE(Heap::BlockSize(block.data()), size);
    ASSERT_EQ(std::ranges::count(block.first(kept), mark), static_cast<ptrdiff_t>(kept));
    std::ranges::fill(block, mark);
  }
  for (const ByteSpan block : blocks) {
    if (block.data()) Heap::Free(block.data());
  }
}

TEST(Heap, KeepsContentsAndGivesEveryChunkBack) {
  const HeapManager::Owned heap(HeapManager::CreateHeap());
  // Measured once the heap exists, so the heap's own memory is part of the baseline and the chunks
  // are not.
  const size_t before = GetHeapSystemBytes();
  Churn(*heap, 1);
  EXPECT_EQ(heap->ChunkCount(), 0u);
  EXPECT_EQ(heap->FreeBlockCount(), 0u);
  EXPECT_EQ(GetHeapSystemBytes(), before);
}

TEST(Heap, LockingBuildServesThreads) {
  const LockingHeap::Owned heap(LockingHeap::CreateHeap(16371));
  {
    // The threads join when this vector goes out of scope, so the chunks are counted after the
    // last block was freed.
    std::vector<std::jthread> threads;
    for (unsigned seed = 0; seed < 4; ++seed)
      threads.emplace_back([&, seed] { Churn(*heap, seed); });
  }
  EXPECT_EQ(heap->ChunkCount(), 0u);
}

TEST(Heap, FitsFirstFromTheBlockFreedLast) {
  // Measured before the heap exists, as the reset at the end must return the heap's own memory
  // too.
  const size_t before = GetHeapSystemBytes();
  HeapManager::Owned heap(HeapManager::CreateHeap());
  void* blocks[4];
  // Filled with 0xFF, so that the zeros found later must come from HEAP_ZERO_FILL.
  for (void*& block : blocks) block = std::memset(heap->Allocate(64), 0xFF, 64);
  HeapManager::Free(blocks[0]);
  HeapManager::Free(blocks[2]);

  // What would be left of the 64 bytes is too little for a block.
  auto* reused = static_cast<uint8_t*>(heap->Allocate(48, HEAP_ZERO_FILL));
  // Block 2 was freed after block 0 and is tried first. It is handed out whole, so all 64 bytes
  // are zeroed, not just the 48 asked for, and growing to 64 needs no move.
  EXPECT_EQ(reused, blocks[2]);
  EXPECT_EQ(HeapManager::BlockSize(reused), 64u);
  EXPECT_EQ(std::count(reused, reused + 64, 0), 64);
  EXPECT_EQ(heap->Reallocate(reused, 64), reused);

  // Neither request fits into the first chunk, so the count goes from 1 to 3. Their blocks are
  // left for the reset to give back.
  heap->Allocate(heap->ChunkSize());
  heap->Allocate(heap->ChunkSize() + 1);
  EXPECT_EQ(heap->ChunkCount(), 3u);
  heap.reset();
  EXPECT_EQ(GetHeapSystemBytes(), before);
}

TEST(Heap, EngineBuildAnswersNullOrCallsTheHookOnExhaustion) {
  const OwnedBuffer block(std::memset(EngineAlloc(10000), 7, 10000));
  const NoMemory no_memory;
  EXPECT_EQ(EngineAlloc(10000), nullptr);
  // A failed resize leaves the old block in place, which its last byte proves.
  EXPECT_EQ(EngineRealloc(20000, block.get()), nullptr);
  EXPECT_EQ(static_cast<uint8_t*>(block.get())[9999], 7);

  // The hook ends the shortage. With HEAP_MAY_FAIL the answer is still null, so the hook wasn't
  // called; the next request calls it and then succeeds.
  SetOutOfMemoryHook([] { platform::RefuseSystemMemory(false); });
  EXPECT_EQ(HeapManager::Default().Allocate(10000, HEAP_MAY_FAIL), nullptr);
  EXPECT_NE(OwnedBuffer(EngineAlloc(10000)), nullptr);
  SetOutOfMemoryHook(nullptr);
  EXPECT_EQ(EngineAlloc(SIZE_MAX), nullptr);
}

TEST(Heap, LockingBuildRaisesOnExhaustionAndLeavesItsLock) {
  const LockingHeap::Owned heap(LockingHeap::CreateHeap());
  {
    const NoMemory no_memory;
    EXPECT_EQ(heap->Allocate(1, HEAP_MAY_FAIL), nullptr);
    EXPECT_THROW(heap->Allocate(1), HeapRequest);
  }
  // A lock still held after the throw would block this thread. The same thread might not notice,
  // if its lock could be taken twice.
  std::jthread([&] { EXPECT_NE(heap->Allocate(1), nullptr); }).join();
}

TEST(ScratchStack, CrossesPagesAndReusesTheSpare) {
  ScratchStack stack(ScratchStack::PAGE_BYTES);
  void* small = stack.Allocate(40);
  void* first = stack.Allocate(4000);
  void* second = stack.Allocate(100);
  stack.Release(second, 100);
  stack.Release(first, 4000);

  // From here no new page can be had, so getting `first` and `second` again shows that the
  // released space is reused.
  const NoMemory no_memory;
  EXPECT_EQ(stack.Allocate(4000), first);
  EXPECT_EQ(stack.Allocate(100), second);
  EXPECT_EQ(ResultOf([&] { stack.Allocate(4000); }), CodeOf(Message::OUT_OF_MEMORY));
  // The failed request must not have disturbed the stack: the releases still run in reverse order,
  // down to `small`.
  stack.Release(second, 100);
  stack.Release(first, 4000);
  stack.Release(small, 40);
  EXPECT_EQ(stack.Allocate(40), small);
}

TEST(ScratchStack, HolderDestroysItsObjectAndGivesTheBytesBack) {
  const auto shared = std::make_shared<int>();
  // The holder is a temporary and is gone after this statement. `place` is therefore just
  // compared, not read through.
  const void* place = &*ScratchHolder<std::shared_ptr<int>>(shared);
  EXPECT_EQ(shared.use_count(), 1);
  EXPECT_EQ(&*ScratchHolder<std::shared_ptr<int>>(), place);
}

}  // namespace
}  // namespace kestrune::engine
