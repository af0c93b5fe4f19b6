/*
 * Keeps the process's one guest session and turns failed client calls into gateway errors.
 * LogInAsGuest fills the shared session and LogOutGuest clears it, both under the ClientLock.
 * FailurePlace objects form a chain for each thread, and Require adds the words of the innermost
 * to the library's text.
 */
#include "gateway/base/client_library.h"

#include <utility>

#include "gateway/base/gateway_error.h"
#include "gateway/base/text_string.h"
#include "gateway/resources/texts.h"

namespace kestrune::gateway {
namespace {

SessionHandle* guest_session = nullptr;
thread_local const FailurePlace* current_place = nullptr;

std::string ClientErrorText() {
  const char* text = Kbx_GetError();
  return text != nullptr && *text != '\0' ? text : texts::UNKNOWN_ERROR;
}

}  // namespace

std::optional<std::string> LogInAsGuest() {
  const ClientLock lock;
  if (Kbx_Initialize() != STATUS_OK) return ClientErrorText();
  if (Kbx_Login("GUEST", "", &guest_session) == STATUS_OK) return std::nullopt;
  // Fetched before Kbx_Terminate, so that it tells of the login and not of a later call.
  std::string failure = ClientErrorText();
  Kbx_Terminate();
  return failure;
}

void LogOutGuest() {
  const ClientLock lock;
  if (guest_session == nullptr) return;
  // Cleared in the same step, so a second logout finds null and returns.
  Kbx_Logout(std::exchange(guest_session, nullptr));
  Kbx_Terminate();
}

SessionHandle* GuestSession() { return guest_session; }

FailurePlace::FailurePlace(std::string words) : words_(std::move(words)), outer_(current_place) {
  current_place = this;
}

// Restores the enclosing place, so places must end in the reverse order of their creation, as
// local objects do.
FailurePlace::~FailurePlace() { current_place = outer_; }

void Require(KbxStatus status, int line, std::string_view preface) {
  if (status == STATUS_OK) return;
  std::string text = std::string(preface) + ClientErrorText();
  if (current_place != nullptr) text += " At " + current_place->words_ + ".";
  Raise(ErrorCode::REQUEST, status, {Source::REQUESTS, line}, text);
}

RecordId ParseIdentifier(std::string_view text) {
  const std::vector<std::string> numbers = TextString(text).Tokens("{,;:");
  RecordId id = {};
  // Numbers beyond the size of `parts` are ignored.
  for (size_t i = 0; i < std::min(numbers.size(), std::size(id.parts)); ++i) {
    id.parts[i] = static_cast<uint32_t>(LeadingNumber(numbers[i]));
  }
  return id;
}

}  // namespace kestrune::gateway
