// Makes the engine seem to fail, by standing in for the entry function of one of its handles.
#pragma once

#include <utility>

#include "engine/protocol/method_block.h"

namespace kestrune::test {

// The next request `code` through `handle`, or through an object opened from it afterwards, is not
// served and answers `result`.
inline void FailNextRequest(protocol::EngineHandle& handle, protocol::MethodCode code,
                            int16_t result) {
  static protocol::EntryFunction real_entry;
  static uint16_t failing_code;
  static int16_t failure;
  constexpr protocol::EntryFunction stand_in = [](protocol::MethodBlock* block) {
    if (block->code != failing_code || failure == 0) return real_entry(block);
    return std::exchange(failure, 0);
  };
  if (handle.entry != stand_in) real_entry = std::exchange(handle.entry, stand_in);
  failing_code = code;
  failure = result;
}

}  // namespace kestrune::test
