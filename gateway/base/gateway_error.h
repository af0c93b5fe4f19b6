// How the gateway fails. An error is an exception: on its way to the nearest try frame of its
// thread, destructors release every lock and object.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::gateway {

enum class ErrorCode {
  REQUEST = 1,  // The request cannot be served, or the client library has failed.
  OUT_OF_MEMORY = 3,
  FILE_OPERATION = 100,
  FILE_OPEN = 101,  // The text is the file's name.
  FILE_REOPEN = 103,
  FILE_READ = 105,
  FILE_WRITE = 106,
  THREAD_START = 451,
};

enum class Source {
  FILE_REOPEN = 155,
  MEMORY = 157,
  THREADS = 164,
  REQUESTS = 165,
  FILE_OPEN = 211,
  FILE_ACCESS = 212,
};

// The two numbers by which an error reply tells where it was raised.
struct Site {
  Source source;
  int line;
};

struct GatewayError {
  static constexpr size_t MAX_TEXT_SIZE = 254;

  ErrorCode code;
  int32_t value;  // The client library's result, or the system's error number.
  Site site;
  std::string text;
};

[[noreturn]] void Raise(ErrorCode code, int32_t value, Site site, std::string_view text);
// With the system's last error as its value and its text.
[[noreturn]] void RaiseSystemError(ErrorCode code, Site site);

// Whatever is being caught just now, as a gateway error.
GatewayError CaughtError();

// Runs `body`, and answers the error that ended it.
template <typename Body>
std::optional<GatewayError> TryFrame(Body body) {
  try {
    body();
    return std::nullopt;
  } catch (...) {
    return CaughtError();
  }
}

}  // namespace kestrune::gateway
