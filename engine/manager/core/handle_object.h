// What an object handle stands for: a set, an open record or an open resource.
#pragma once

#include "engine/protocol/method_block.h"
#include "engine/storage/support/engine_object.h"
#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {

// VirezuduManager::NewObjectHandle takes one over. The manager destroys those still open when it
// closes, before its stores.
class HandleObject : public EngineObject {};

// The object of an object handle. Throws "impossible argument" for a null handle, for any other
// kind of handle, and for an object of another class.
HandleObject& ObjectOfHandle(protocol::EngineHandle* handle);

template <typename Object>
Object& ObjectOf(protocol::EngineHandle* handle) {
  auto* object = dynamic_cast<Object*>(&ObjectOfHandle(handle));
  if (!object) Throw(IMPOSSIBLE_ARGUMENT);
  return *object;
}

}  // namespace kestrune::engine
