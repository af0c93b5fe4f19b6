// The memory of handles. Sessions and infobase handles are made as large as object handles, with
// the fields that they lack left null, so that a handle of the wrong kind is an error and no more.
#pragma once

#include <memory>

#include "engine/protocol/method_block.h"
#include "engine/storage/support/engine_heap.h"

namespace kestrune::engine {

using OwnedHandle = std::unique_ptr<protocol::EngineObjectHandle, EngineDeleter>;

OwnedHandle NewHandle(protocol::EntryFunction entry);

inline protocol::EngineObjectHandle& FullHandle(protocol::EngineHandle* handle) {
  return *static_cast<protocol::EngineObjectHandle*>(handle);
}

// Handles linked through their first two fields.
struct HandleList {
  void Append(protocol::EngineHandle& handle);
  void Remove(protocol::EngineHandle& handle);

  protocol::EngineHandle* newest = nullptr;
};

}  // namespace kestrune::engine
