#include "platform/system/process.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace kestrune::platform {

uint32_t CurrentProcessId() {
  static pid_t id = [] {
    pthread_atfork(nullptr, nullptr, [] { id = getpid(); });
    return getpid();
  }();
  return static_cast<uint32_t>(id);
}

int LastSystemError() { return errno; }

void ClearSystemError() { errno = 0; }

std::string SystemErrorText(int error) { return std::generic_category().message(error); }

bool IsKnownSystemError(int error) { return strerrordesc_np(error) != nullptr; }

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  return gethostname(name, HOST_NAME_MAX) == 0 ? name : "localhost";
}

void WriteDebugOutput(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

void FatalExit(int code) { _exit(code); }

}  // namespace kestrune::platform
