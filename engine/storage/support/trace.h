// The engine's diagnostic channel. It is silent until a developer enables a category.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {

enum TraceCategory : uint32_t {
  TRACE_GENERAL = 1,
  TRACE_MEM_PAGE = 2,
  TRACE_DISK_PAGE = 4,
  TRACE_TUMBLER = 8,
  TRACE_MEM_NEW = 16,
  TRACE_CACHE = 32,
  TRACE_VIRTUAL = 64,
  TRACE_EXCEPTION = 128,
  TRACE_AFILE = 256,
  TRACE_MEM_STATE = 512,
  TRACE_CONNECTIONS = 1024,
};

// Empty for a category without a name. Kept though nothing calls it: it reads the engine's table
// of category names, which belongs to the trace interface.
std::string_view TraceCategoryName(TraceCategory category);

// The enabled categories.
uint32_t TraceMask();

// Lines go to standard error if `debug_output` is set, and to the file `log_path` if one is named.
void EnableTrace(uint32_t mask, bool debug_output, const std::string& log_path = {});
void CloseTraceLog();

// Writes a line of at most 255 characters if one of `categories` is enabled. Answers the mask.
[[gnu::format(printf, 2, 3)]] uint32_t Trace(uint32_t categories, const char* format, ...);

// Notes where a code is thrown directly, or passed on.
void TraceException(const char* module, unsigned line, int code);

[[noreturn]] inline void ThrowTraced(const char* module, unsigned line, ResultCode code) {
  TraceException(module, line, code);
  Throw(code);
}

}  // namespace kestrune::engine
