#include "platform/system/memory.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace kestrune::platform {
namespace {

constexpr uint64_t USER_ADDRESS_SPACE = uint64_t{1} << 47;

std::atomic<bool> refusing = false;

}  // namespace

void* AllocateSystemMemory(size_t size) { return refusing ? nullptr : std::malloc(size); }

void* ResizeSystemMemory(void* block, size_t size) {
  return refusing ? nullptr : std::realloc(block, size);
}

void FreeSystemMemory(void* block) { std::free(block); }

void RefuseSystemMemory(bool refuse) { refusing = refuse; }

uint64_t AvailableAddressSpace() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) != 0) return USER_ADDRESS_SPACE;
  return std::min<uint64_t>(limit.rlim_cur, USER_ADDRESS_SPACE);
}

}  // namespace kestrune::platform
