// The system memory that the heaps cut their blocks from.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define KESTRUNE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUNE_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef KESTRUNE_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace kestrune::platform {

// A block aligned for any type, or null when memory has run out.
void* AllocateSystemMemory(size_t size);
// The block may move, and its contents with it. Null leaves it as it was.
void* ResizeSystemMemory(void* block, size_t size);
void FreeSystemMemory(void* block);

// For tests: while set, memory has run out.
void RefuseSystemMemory(bool refuse);

// The bytes of address space that the process may use.
uint64_t AvailableAddressSpace();

// Tell the address sanitizer which parts of a block must not be touched. Without it they do
// nothing.
#ifdef KESTRUNE_ADDRESS_SANITIZER
inline void Poison(const void* start, size_t size) { ASAN_POISON_MEMORY_REGION(start, size); }
inline void Unpoison(const void* start, size_t size) { ASAN_UNPOISON_MEMORY_REGION(start, size); }
#else
inline void Poison(const void*, size_t) {}
inline void Unpoison(const void*, size_t) {}
#endif

}  // namespace kestrune::platform
