// Between the record paths of request blocks and tumblers.
#pragma once

#include "engine/protocol/record_path.h"
#include "engine/storage/index/tumbler.h"
#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {

// A null path, or one with too many components, is an impossible argument.
inline Tumbler TumblerOf(const protocol::RecordPath* path) {
  if (!path || path->count > protocol::MAX_PATH_COMPONENTS) Throw(IMPOSSIBLE_ARGUMENT);
  Tumbler tumbler;
  for (size_t i = 0; i < path->count; ++i) tumbler.Append(path->components[i]);
  return tumbler;
}

// A null path takes nothing.
inline void CopyPath(const Tumbler& tumbler, protocol::RecordPath* path) {
  if (!path) return;
  path->count = static_cast<uint16_t>(tumbler.Count());
  for (size_t i = 0; i < tumbler.Count(); ++i) path->components[i] = tumbler[i];
}

}  // namespace kestrune::engine
