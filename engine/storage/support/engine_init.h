// The engine's init chains, and the data that it keeps for each process that started it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/storage/support/init_chain.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {

extern constinit InitChain first_engine_chain;
extern constinit InitChain second_engine_chain;
extern constinit InitChain per_process_chain;

// Runs the two engine chains, once for each load of the library.
int RunEngineInit();

// Finds or makes the calling process's block, and runs the per-process chain.
int AttachProcess();

// Runs the terms of the per-process chain, so that the next attach runs every init again.
void DetachProcess();

// Takes `size` bytes in the block of every process and answers their offset. Call it from a
// static initialiser.
uint16_t ReserveProcessSlot(size_t size);

// The calling process's variables, zero-filled at first. A forked child gets its own.
ByteSpan CurrentProcessBlock();

// A per-process variable, declared at namespace scope: `ProcessSlot<Table*> table;`.
template <typename Value>
class ProcessSlot {
  static_assert(std::is_trivially_copyable_v<Value>);

 public:
  Value Get() const { return Load<Value>(CurrentProcessBlock(), offset_); }
  void Set(Value value) const { Store(CurrentProcessBlock(), offset_, value); }

 private:
  const uint16_t offset_ = ReserveProcessSlot(sizeof(Value));
};

}  // namespace kestrune::engine
