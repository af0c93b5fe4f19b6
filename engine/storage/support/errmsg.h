// errmsg: how engine code fails. A raise records its site, leaves "ERROR message.site: " as the
// last-error text and throws the message's code, which becomes the result of the request.
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

namespace kestrune::engine {

// The result of a request: 0, or a negative engine error code.
using ResultCode = int16_t;

enum class Message : uint16_t {
  CANNOT_CREATE_FILE = 0,
  CANNOT_OPEN_FILE = 1,
  CANNOT_READ_FILE = 2,
  SHORT_READ = 3,
  CANNOT_WRITE_FILE = 4,
  FILE_BUSY = 5,
  CANNOT_UNLOCK = 6,
  CANNOT_CLOSE_FILE = 7,
  LOCALE_MISSING = 8,
  LOCK_TIMED_OUT = 9,
  ALREADY_EXISTS = 17,
  NOT_FOUND = 18,
  LOGIN_FAILED = 19,
  ACCOUNT_REFUSED = 21,
  CHAIN_CHANGED = 22,
  DICTIONARY_UNAVAILABLE = 23,
  FILE_UPDATE_TIMED_OUT = 24,
  OUT_OF_MEMORY = 25,
  WRITE_ACCESS_NEEDED = 26,
  NO_UPPER_LAYER = 27,
  EXCLUSIVE_USE_NEEDED = 28,
  LOWER_LAYER_IN_USE = 29,
  DEFAULT_LEVEL_PROTECTED = 30,
  MASTER_LEVEL_PROTECTED = 31,
  LEVEL_IN_USE = 32,
  TOO_MANY_LEVELS = 33,
  RECORD_NOT_FOUND = 34,
  NO_RIGHT_TO_LEVEL = 35,
  RESOURCE_REFUSED = 36,
  OWNER_CANNOT_CHANGE = 37,
  OWNER_CANNOT_BE_REMOVED = 38,
  GUEST_TAKES_NO_PASSWORD = 39,
  TOO_MANY_RIGHTS_GROUPS = 40,
  CLAIMED_BY_OTHER = 41,
  FOREIGN_LOCK_FILE = 42,
  FOREIGN_LOG = 43,
  TOO_MANY_INFOBASES = 44,
  NOT_AN_INFOBASE = 45,
  UNKNOWN_FORMAT = 46,
  WRONG_FILE_KIND = 47,
  DAMAGED_PAGE = 48,
  FILE_NOT_WRITABLE = 49,
  UNFINISHED_COMMIT = 50,
  COUNTER_TABLE_FULL = 51,
  EDIT_CONTROL_TIMED_OUT = 53,
  TOO_MANY_CONNECTIONS = 54,
  TUMBLER_TOO_DEEP = 55,
  MASTER_NOT_FOUND = 56,
  MASTER_TOO_OLD = 57,
  WRONG_INTERFACE_VERSION = 59,
  INFOBASE_NOT_FOUND = 60,
};

// Names one place in the engine that raises; the second number of the last-error text.
struct Site {
  uint16_t number;
};

// The codes that are thrown directly, with `Throw`, and leave the last-error text alone.
inline constexpr ResultCode IMPOSSIBLE_ARGUMENT = -1;
inline constexpr ResultCode NOT_SUPPORTED = -112;
inline constexpr ResultCode BLOCK_CHAIN_CHANGED = -126;
inline constexpr ResultCode RESTART_REQUEST = -16000;  // A page changed under the transaction.

class EngineError : public std::exception {
 public:
  explicit EngineError(ResultCode code) : code_(code) {}

  ResultCode Code() const { return code_; }
  const char* what() const noexcept override { return "engine error"; }

 private:
  ResultCode code_;
};

constexpr ResultCode CodeOf(Message message) {
  constexpr ResultCode CODES[] = {-101, -100, -103, -104, -105, -108, -109, -107, -140, -123,  // 0
                                  -12,  -12,  -12,  -12,  -12,  -12,  -12,  -5,   -121, -128,  // 10
                                  -128, -128, -126, -10,  -123, -12,  -116, -121, -143, -145,  // 20
                                  -134, -121, -115, -141, -6,   -148, -121, -131, -131, -132,  // 30
                                  -125, -4,   -146, -111, -12,  -151, -7,   -8,   -10,  -116,  // 40
                                  -137, -118, -150, -123, -122, -113, -127, -136, -1,   -135,  // 50
                                  -100, -119};
  return CODES[static_cast<uint16_t>(message)];
}

// Records the site, formats the last-error text and throws the message's code.
[[noreturn]] void Raise(Message message, Site site);

// Raises "damaged page" for stored bytes that pass their check word and still make no sense.
[[noreturn]] void RaiseDamaged();

[[noreturn]] void Throw(ResultCode code);

// The two halves of `Raise`. Without a new site the text shows the one recorded last.
void SetErrorSite(Site site);
[[noreturn]] void RaiseEngineError(Message message);

// Formats the last-error text as a raise does, and returns the code in place of throwing it.
ResultCode FormatEngineError(Message message);

// The text of the most recent raise. It is followed by a NUL.
std::string_view LastErrorText();

// The code of the exception in flight; call it in a catch block only. An access outside a buffer
// is a damaged page, exhaustion is "out of memory", anything else an impossible argument.
ResultCode CurrentErrorCode() noexcept;

// Runs `action` and answers 0, or the code of whatever it threw.
template <typename Action>
ResultCode ResultOf(Action&& action) noexcept {
  try {
    action();
    return 0;
  } catch (...) {
    return CurrentErrorCode();
  }
}

}  // namespace kestrune::engine
