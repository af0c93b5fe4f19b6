/*
 * Passes the engine's memory requests to the default heap, and keeps the byte count and the
 * exhaustion hook that the heap's policy uses.
 */
#include "engine/storage/support/engine_heap.h"

#include "engine/storage/support/heap_manager.h"

namespace kestrune::engine {
namespace {

size_t system_bytes = 0;
void (*out_of_memory_hook)() = nullptr;

}  // namespace

void EngineHeapPolicy::CountSystemBytes(size_t taken, size_t given_back) {
  // Unsigned arithmetic wraps, so a net return still subtracts: with 100 held, 0 taken and 40
  // given back leave 60.
  system_bytes += taken - given_back;
}

bool EngineHeapPolicy::OnExhaustion(HeapRequest) {
  if (!out_of_memory_hook) return false;
  out_of_memory_hook();
  return true;
}

void* EngineAlloc(size_t size) { return HeapManager::Default().Allocate(size); }

void* EngineRealloc(size_t new_size, void* block) {
  return HeapManager::Default().Reallocate(block, new_size);
}

void EngineFree(void* block) {
  if (block) HeapManager::Free(block);
}

size_t GetHeapSystemBytes() { return system_bytes; }

void SetOutOfMemoryHook(void (*hook)()) { out_of_memory_hook = hook; }

}  // namespace kestrune::engine
