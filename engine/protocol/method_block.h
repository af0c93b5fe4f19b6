// The frame of every request to the engine.
//
// A request is one packed block that begins with a MethodBlock. The engine reads it in place,
// writes results back in place, and keeps no pointer to it. Texts are NUL-terminated and belong to
// the caller. After a failure the fields marked "out" must not be trusted.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "engine/protocol/method_codes.h"
#include "engine/protocol/results.h"

namespace kestrune::engine {
class HandleObject;
class SharedVirezudu;
class VirezuduManager;
}  // namespace kestrune::engine

namespace kestrune::protocol {

constexpr uint16_t FE_INTERFACE_VERSION = 13;

// Room for the name of a field, level or resource, or for a title, with its NUL.
constexpr size_t NAME_SIZE = 128;

struct MethodBlock;

// The engine's only export, "feMethod". One request at a time in a process.
using EntryFunction = int16_t (*)(MethodBlock* block);

// How every handle begins. A caller reads `entry` and nothing else, and sends all requests aimed at
// the handle through it.
struct EngineHandle {
  EngineHandle* next = nullptr;
  EngineHandle* previous = nullptr;
  EntryFunction entry = nullptr;
};

struct EngineSession : EngineHandle {};

struct EngineVirezuduHandle : EngineHandle {
  engine::SharedVirezudu* shared = nullptr;
  engine::VirezuduManager* manager = nullptr;
};

// A set, an open record or an open resource. It is routed like its infobase's handle.
struct EngineObjectHandle : EngineVirezuduHandle {
  engine::HandleObject* object = nullptr;
};

static_assert(sizeof(EngineSession) == 3 * sizeof(void*));
static_assert(sizeof(EngineVirezuduHandle) == 5 * sizeof(void*));
static_assert(sizeof(EngineObjectHandle) == 6 * sizeof(void*));

// The header of every block, and the whole block of a request without arguments.
struct [[gnu::packed]] MethodBlock {
  uint16_t code = 0;
  uint16_t version = FE_INTERFACE_VERSION;
  uint16_t size = 0;    // Of the whole block. The engine does not check it.
  uint16_t status = 0;  // Out: 0, or an FE_STATUS value.
  EngineHandle* target = nullptr;
};
static_assert(offsetof(MethodBlock, target) == 8 && sizeof(MethodBlock) == 8 + sizeof(void*));

// Whether the fields after Block's header are `bytes` of numbers and `pointers` pointers, unpadded.
template <typename Block>
constexpr bool HasArguments(size_t bytes, size_t pointers) {
  return sizeof(Block) == sizeof(MethodBlock) + bytes + pointers * sizeof(void*);
}

// The header of `block`, filled in for sending: `entry(Address(block, FE_COMMIT, infobase))`.
template <typename Block>
MethodBlock* Address(Block& block, MethodCode code, EngineHandle* target) {
  auto* header = reinterpret_cast<MethodBlock*>(&block);
  header->code = code;
  header->version = FE_INTERFACE_VERSION;
  header->size = sizeof(Block);
  header->target = target;
  return header;
}

// Enumerations share one convention. Among the names that match `pattern` ('*' and '?'), the walk
// begins at `start`, passes over `steps` matches (backward when negative; what it could not pass
// comes back in `steps`), then reports matches in the direction `forward` until they end or the
// callback answers nonzero. A null `start` is the pattern's literal prefix; START_AT_END lies
// behind every name with that prefix. The callback may send any request but the infobase's close.
inline const char* const START_AT_END = reinterpret_cast<const char*>(~uintptr_t{0});

}  // namespace kestrune::protocol
