// How the library fails. Whoever meets a failure writes its text into the process's one error
// buffer and throws its result class; the export's guard catches that and returns it.
#pragma once

#include <kbx.h>

#include <cstdint>
#include <exception>
#include <string_view>
#include <type_traits>

namespace kestrune::client {

// The library's own messages.
enum ClientError {
  CLIENT_ERR_NONE = 0,
  CLIENT_ERR_END_OF_DATA = 1,
  CLIENT_ERR_NO_MEMORY = 2,
  CLIENT_ERR_NO_SECURITY = 3,
  CLIENT_ERR_VIREZUDU_OPEN = 4,  // Names the path.
  CLIENT_ERR_OBJECT_OPEN = 5,    // Names the object.
  CLIENT_ERR_VMX_ITEM_OPEN = 6,  // Names the item.
  CLIENT_ERR_RECORD_OPEN = 7,    // Names the record.
  CLIENT_ERR_BAD_ELEMENT_SIZE = 8,
  CLIENT_ERR_BAD_VMX = 9,
  CLIENT_ERR_BAD_LEVEL_ID = 10,      // Names the ID.
  CLIENT_ERR_BAD_LEVEL_DEPTH = 11,   // Names the depth.
  CLIENT_ERR_SHADOW_NEW_CLASS = 12,  // Names the class.
  CLIENT_ERR_NO_RESOURCE_TYPE = 13,
  CLIENT_ERR_OLD_RECORD_IDS = 14,
  CLIENT_ERR_BAD_ARGUMENT = 15,
  CLIENT_ERR_NO_TABLES = 16,
  CLIENT_ERR_NO_RESOURCES = 17,
};

// These write the error buffer and answer the result class, without throwing. `subject` is what
// the message names. An engine code brings the text of the request that failed last.
KbxStatus SetClientError(ClientError error, std::string_view subject = {}) noexcept;
KbxStatus MapEngineError(int16_t code) noexcept;
KbxStatus SetErrorText(std::string_view text) noexcept;

// The class of an engine code; the error buffer is left alone.
KbxStatus ClassOfEngineError(int16_t code) noexcept;

// A failure on its way to the export. Its text is already in the error buffer.
class ClientFailure : public std::exception {
 public:
  explicit ClientFailure(KbxStatus status) : status_(status) {}

  KbxStatus Status() const { return status_; }
  const char* what() const noexcept override { return Kbx_GetError(); }

 private:
  KbxStatus status_;
};

[[noreturn]] void ThrowClientError(KbxStatus status);

[[noreturn]] inline void Fail(ClientError error, std::string_view subject = {}) {
  ThrowClientError(SetClientError(error, subject));
}

// Passes on the failure of an export, or of an engine request.
inline void Check(KbxStatus status) {
  if (status != STATUS_OK) ThrowClientError(status);
}
inline void CheckEngine(int16_t code) {
  if (code != 0) ThrowClientError(MapEngineError(code));
}

// Fails with "bad argument" unless all is well with what the caller passed.
inline void CheckArgument(bool valid) {
  if (!valid) Fail(CLIENT_ERR_BAD_ARGUMENT);
}

// `name`, once it is known to be there and to fit KBX_NAME_SIZE.
const char* CheckedName(const char* name);

// An API record, once it is known to be there and to carry its own size.
template <typename Record>
Record& CheckedRecord(Record* record) {
  CheckArgument(record != nullptr && record->size == sizeof(Record));
  return *record;
}

// Reports the exception being handled: exhausted memory and stored bytes that end too early
// become the client errors for them.
KbxStatus ReportCurrentException() noexcept;

// The exception frame of an export: runs `work`, which returns a result class or nothing, and
// lets no exception out.
template <typename Work>
KbxStatus Guarded(Work&& work) noexcept {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
      work();
      return STATUS_OK;
    } else {
      return work();
    }
  } catch (...) {
    return ReportCurrentException();
  }
}

// Runs `undo` if its scope is left by an exception. `undo` must not throw.
template <typename Undo>
class CallOnUnwind {
 public:
  explicit CallOnUnwind(Undo undo) : undo_(undo) {}
  CallOnUnwind(const CallOnUnwind&) = delete;
  ~CallOnUnwind() {
    if (std::uncaught_exceptions() > exceptions_) undo_();
  }

 private:
  Undo undo_;
  int exceptions_ = std::uncaught_exceptions();
};

}  // namespace kestrune::client
