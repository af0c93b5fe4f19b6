#include "engine/manager/core/handles.h"

#include <new>

#include "engine/manager/core/handle_object.h"

namespace kestrune::engine {

using protocol::EngineHandle;
using protocol::EngineObjectHandle;

OwnedHandle NewHandle(protocol::EntryFunction entry) {
  void* memory = EngineAlloc(sizeof(EngineObjectHandle));
  if (!memory) throw std::bad_alloc();
  OwnedHandle handle(new (memory) EngineObjectHandle);
  handle->entry = entry;
  return handle;
}

HandleObject& ObjectOfHandle(EngineHandle* handle) {
  if (!handle || !FullHandle(handle).object) Throw(IMPOSSIBLE_ARGUMENT);
  return *FullHandle(handle).object;
}

void HandleList::Append(EngineHandle& handle) {
  handle.previous = newest;
  if (newest) newest->next = &handle;
  newest = &handle;
}

void HandleList::Remove(EngineHandle& handle) {
  if (handle.previous) handle.previous->next = handle.next;
  (handle.next ? handle.next->previous : newest) = handle.previous;
}

}  // namespace kestrune::engine
