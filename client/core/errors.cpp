#include "client/core/errors.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "client/core/engine_binding.h"
#include "client/core/failure_words.h"
#include "platform/system/bytes.h"

namespace kestrune::client {

using namespace protocol;
namespace {

// By ClientError. The subject goes where "%s" stands.
constexpr std::string_view MESSAGES[] = {
    "",
    "End Of Data",
    "Insufficient memory to complete operation.",
    "Insufficient security to perform operation.",
    "Cannot destroy open infobase '%s'.",
    "Cannot destroy open object '%s'.",
    "Cannot destroy open VMX item '%s'.",
    "Cannot destroy open record '%s'.",
    "An infobase element is not the right size.  The file is corrupt.",
    "Invalid VMX was read from the Raraduzi.",
    "Level ID %s:0:0:0 is invalid.",
    "Level depth %s is invalid.",
    "Unable to assign new class '%s'.  New classes cannot be added to a shadow file.",
    "Unable to find resource type in class table.",
    "Virezudus built before v3.1 have unreliable record ID's",
    "The client program passed a bad argument to the Raraduzi Manager (KBXMGR)",
    "Tables are not supported in infobases of this version.",
    "Out of Windows system resources.",
};
static_assert(std::size(MESSAGES) == CLIENT_ERR_NO_RESOURCES + 1);

constexpr std::string_view SUBJECT_MARK = "%s";
constexpr size_t MAX_ERROR_LENGTH = 1023;

char error_buffer[MAX_ERROR_LENGTH + 1];

// Allocates nothing: it also reports that memory has run out.
void WriteError(std::initializer_list<std::string_view> pieces) {
  size_t length = 0;
  for (const std::string_view piece : pieces) {
    length += piece.copy(error_buffer + length, MAX_ERROR_LENGTH - length);
  }
  error_buffer[length] = '\0';
}

KbxStatus ClassOfClientError(ClientError error) {
  switch (error) {
    case CLIENT_ERR_END_OF_DATA: return STATUS_END_OF_DATA;
    case CLIENT_ERR_NO_SECURITY: return STATUS_NO_SECURITY;
    default: return STATUS_FAILED;
  }
}

}  // namespace

KbxStatus SetClientError(ClientError error, std::string_view subject) noexcept {
  if (error == CLIENT_ERR_NONE) return STATUS_OK;
  const std::string_view message = MESSAGES[error];
  if (const size_t mark = message.find(SUBJECT_MARK); mark != message.npos) {
    WriteError({message.substr(0, mark), subject, message.substr(mark + SUBJECT_MARK.size())});
  } else {
    WriteError({message});
  }
  return ClassOfClientError(error);
}

KbxStatus MapEngineError(int16_t code) noexcept {
  if (code == FE_OK) return STATUS_OK;
  const char* text = GetEngineErrorText();
  WriteError({text != nullptr ? text : "feGetLastError returned NULL"});
  if (text != nullptr && *text == '\0') {  // Some failures are a bare result.
    WriteError({"The engine failed with result ", std::to_string(code), "."});
  } else if (text != nullptr) {
    try {
      WriteError({EngineFailureWords(text)});
    } catch (const std::bad_alloc&) {  // The numbers alone, then.
    }
  }
  return ClassOfEngineError(code);
}

KbxStatus SetErrorText(std::string_view text) noexcept {
  WriteError({text});
  return STATUS_FAILED;
}

KbxStatus ClassOfEngineError(int16_t code) noexcept {
  switch (code) {
    case FE_OK: return STATUS_OK;
    case FE_ERROR_EXISTS: return STATUS_EXISTS;
    case FE_ERROR_NO_RECORD:
    case FE_ERROR_NOT_FOUND: return STATUS_NOT_FOUND;
    case FE_ERROR_ACCESS_DENIED: return STATUS_NO_SECURITY;
    default: return STATUS_FAILED;
  }
}

void ThrowClientError(KbxStatus status) { throw ClientFailure(status); }

const char* CheckedName(const char* name) {
  CheckArgument(name != nullptr && std::strlen(name) < KBX_NAME_SIZE);
  return name;
}

KbxStatus ReportCurrentException() noexcept {
  try {
    throw;
  } catch (const ClientFailure& failure) {
    return failure.Status();
  } catch (const std::bad_alloc&) {
    return SetClientError(CLIENT_ERR_NO_MEMORY);
  } catch (const OutOfBounds&) {
    return SetClientError(CLIENT_ERR_BAD_ELEMENT_SIZE);
  } catch (const std::exception& other) {
    return SetErrorText(other.what());
  } catch (...) {
    return SetErrorText("A callback of the client program threw an exception.");
  }
}

}  // namespace kestrune::client

const char* Kbx_GetError() { return kestrune::client::error_buffer; }
