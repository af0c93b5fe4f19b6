#pragma once

#include <cstdint>

namespace kestrune::engine {

struct RecordLayout;

// What a record entry's layout and a password's scramble depend on. The engine serves one request
// at a time, and the dispatcher sets these from the bottom layer's file before each.
struct RequestGlobals {
  uint16_t format_number = 16;
  bool wide_ids = false;
  const RecordLayout* record_entry_layout = nullptr;
};

inline RequestGlobals request_globals;

inline uint16_t CurrentFormatNumber() { return request_globals.format_number; }
inline bool IsWideIdFormat() { return request_globals.wide_ids; }

}  // namespace kestrune::engine
