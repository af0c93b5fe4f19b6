// The calling process and thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune::platform {

// Costs no system call, and is right in a forked child too.
uint32_t CurrentProcessId();

// Why the thread's last call into the system failed; 0 when none did.
int LastSystemError();
void ClearSystemError();
std::string SystemErrorText(int error);
// False for a number of which SystemErrorText can only say that it is unknown.
bool IsKnownSystemError(int error);

std::string HostName();

// Where diagnostics go: standard error.
void WriteDebugOutput(std::string_view text);

// Ends the process at once, running no destructor. Kept for the engine's entry, whose contract ends
// the process this way when the library was loaded without its module; the loader here always
// gives it one, so nothing calls it.
[[noreturn]] void FatalExit(int code);

}  // namespace kestrune::platform
