// The engine's front door: routes each request to the level that serves it.
#pragma once

#include <cstdint>

#include "engine/protocol/method_block.h"

namespace kestrune::engine {

// What the library exports as feMethod. No exception leaves it.
int16_t ServeRequest(protocol::MethodBlock* block) noexcept;

// The whole block that `header` begins, which its method code says is a Block.
template <typename Block>
Block& BlockOf(protocol::MethodBlock& header) {
  return reinterpret_cast<Block&>(header);
}

}  // namespace kestrune::engine
