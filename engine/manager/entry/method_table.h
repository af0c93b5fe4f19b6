// Which handler serves each request aimed at an infobase.
#pragma once

#include <cstdint>

#include "engine/protocol/method_block.h"

namespace kestrune::engine {

enum class MethodKind : uint16_t {
  CONTROL = 0,  // Transactions, counters and information.
  CHANGE = 1,   // Needs write access, and runs as a unit of work.
  READ = 2,     // Reads, or runs its own units of work.
};

struct MethodEntry {
  void (*handler)(VirezuduManager& manager, protocol::MethodBlock& block) = nullptr;
  MethodKind kind = MethodKind::CONTROL;
};

// Null for a code that nothing serves.
const MethodEntry* FindMethod(uint16_t code);

}  // namespace kestrune::engine
