/*
 * Drives the heap pool through random allocation, resizing and freeing, and then through refused
 * memory. The first test keeps a copy of what each block should hold, so that blocks which overlap
 * or lose bytes show up as a difference. The second checks that failed requests leave existing
 * blocks usable.
 */
#include "client/core/heap_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/system/memory.h"

namespace kestrune::client {
namespace {

TEST(HeapPool, KeepsBlocksApartAndReturnsEveryChunk) {
  struct Held {
    void* data;
    std::string contents;
  };
  HeapPool pool;
  std::vector<Held> held;
  std::mt19937 random(1);
  const auto any_size = [&]() -> size_t {
    if (random() % 8 != 0) return random() % 300;
    // One size in eight lies from 40 below to 39 above the chunk size, where a block just fits or
    // just does not.
    return HeapPool::DEFAULT_CHUNK_SIZE - 40 + random() % 80;
  };

  for (int step = 0; step < 20000; ++step) {
    if (held.size() < 200 && random() % 2 == 0) held.push_back({pool.Allocate(0), ""});
    if (held.empty()) continue;
    // The chosen block is moved to the end, so that it can be dropped with pop_back. The order of
    // the list has no meaning.
    std::swap(held[random() % held.size()], held.back());
    auto& [data, contents] = held.back();
    if (random() % 3 == 0) {
      ASSERT_EQ(std::memcmp(data, contents.data(), contents.size()), 0);
      PoolFree(data);
      held.pop_back();
      continue;
    }
    const size_t size = any_size();
    data = PoolRealloc(data, size);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(data) % HeapPool::ALIGNMENT, 0u);
    // Only the shorter of the old and new sizes can be compared: shrinking cuts the contents, and
    // growing adds bytes of no known value.
    ASSERT_EQ(std::memcmp(data, contents.data(), std::min(size, contents.size())), 0);
    contents.assign(size, static_cast<char>(step));
    contents.copy(static_cast<char*>(data), size);
  }
  for (const Held& block : held) PoolFree(block.data);
  EXPECT_TRUE(pool.IsEmpty());
}

TEST(HeapPool, AFailureLeavesTheOldBlock) {
  HeapPool pool;
  auto* small = static_cast<char*>(PoolAllocZeroed(&pool, 10, 10));
  auto* large = static_cast<char*>(PoolAllocZeroed(&pool, 100, 100));
  platform::RefuseSystemMemory(true);
  // The results are not stored, because after a null the old pointers are still the valid ones and
  // are read at the end.
  EXPECT_EQ(PoolRealloc(small, 9000), nullptr);
  EXPECT_EQ(PoolRealloc(large, 20000), nullptr);
  EXPECT_THROW((void)pool.allocate(HeapPool::DEFAULT_CHUNK_SIZE), std::bad_alloc);
  platform::RefuseSystemMemory(false);
  // The product does not fit in size_t. Memory is granted again here, so the null answers the size
  // and not the refusal.
  EXPECT_EQ(PoolAllocZeroed(&pool, SIZE_MAX / 2, 4), nullptr);
  EXPECT_EQ(std::count(small, small + 100, 0) + std::count(large, large + 10000, 0), 10100);
}

}  // namespace
}  // namespace kestrune::client
