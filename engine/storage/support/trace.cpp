/*
 * Filters, stamps and writes diagnostic lines. `EnableTrace` sets the mask, the outputs and the
 * start time that `Trace` reads for each line it lets through. `Emit` then sends the line to
 * whichever outputs are on.
 */
#include "engine/storage/support/trace.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <optional>

#include "engine/storage/support/engine_heap.h"
#include "platform/system/clock.h"
#include "platform/system/file.h"
#include "platform/system/process.h"

namespace kestrune::engine {
namespace {

constexpr size_t MAX_LINE = 255;

uint32_t enabled_mask = 0;
bool to_debug_output = false;
platform::Milliseconds start_time;
std::optional<platform::File> log_file;

void Emit(std::string_view line) {
  if (to_debug_output) platform::WriteDebugOutput(line);
  // Appends at the file's current end. A failed write closes the log, so later lines skip it.
  if (log_file && !log_file->WriteAt(log_file->Size().value_or(0), AsBytes(line))) CloseTraceLog();
}

}  // namespace

std::string_view TraceCategoryName(TraceCategory category) {
  constexpr std::string_view NAMES[] = {"EngineGeneral", "MemPage", "DiskPage", "Tumbler",
                                        "MemNew",        "Cache",   "Virtual",  "Exception",
                                        "AFile",         "MemState"};
  // The bit position is the index: TRACE_TUMBLER is 8, so bit 3, "Tumbler". TRACE_CONNECTIONS, bit
  // 10, lies past the ten names, and 0 gives 32: both answer empty.
  const size_t bit = std::countr_zero<uint32_t>(category);
  return bit < std::size(NAMES) ? NAMES[bit] : "";
}

uint32_t TraceMask() { return enabled_mask; }

void EnableTrace(uint32_t mask, bool debug_output, const std::string& log_path) {
  enabled_mask = mask;
  to_debug_output = debug_output;
  start_time = platform::TickCount();
  // Closed before the path is looked at, so an empty path turns the file log off.
  CloseTraceLog();
  if (!log_path.empty() && (platform::FileExists(log_path) || platform::CreateNewFile(log_path))) {
    log_file =
        platform::File::Open(log_path, platform::Access::READ_WRITE, platform::Sharing::READ);
  }
}

void CloseTraceLog() { log_file.reset(); }

uint32_t Trace(uint32_t categories, const char* format, ...) {
  if ((categories & enabled_mask) == 0) return enabled_mask;

  const auto elapsed =
      std::chrono::duration_cast<std::chrono::seconds>(platform::TickCount() - start_time);
  char line[MAX_LINE + 1];
  const int prefix = std::snprintf(line, sizeof line, "Tm(%4ld)  Hp:%3zu => ",
                                   static_cast<long>(elapsed.count()), GetHeapSystemBytes());
  va_list arguments;
  va_start(arguments, format);
  // The prefix counts towards the 255 characters and is far shorter than the buffer, so the
  // difference cannot wrap. Longer text is cut, its line end included.
  std::vsnprintf(line + prefix, sizeof line - prefix, format, arguments);
  va_end(arguments);
  Emit(line);
  return enabled_mask;
}

void TraceException(const char* module, unsigned line, int code) {
  // `Trace` adds no line end, so the format brings its own.
  Trace(TRACE_EXCEPTION, "Exception %s:%u %d\r\n", module, line, code);
}

}  // namespace kestrune::engine
