// The engine library's only export.
#include "engine/manager/entry/dispatch.h"

extern "C" [[gnu::visibility("default")]] int16_t feMethod(kestrune::protocol::MethodBlock* block) {
  return kestrune::engine::ServeRequest(block);
}
