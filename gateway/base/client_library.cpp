#include "gateway/base/client_library.h"

#include <utility>

#include "gateway/base/gateway_error.h"
#include "gateway/base/text_string.h"
#include "gateway/resources/texts.h"

namespace kestrune::gateway {
namespace {

SessionHandle* guest_session = nullptr;

std::string ClientErrorText() {
  const char* text = Kbx_GetError();
  return text != nullptr && *text != '\0' ? text : texts::UNKNOWN_ERROR;
}

}  // namespace

std::optional<std::string> LogInAsGuest() {
  const ClientLock lock;
  if (Kbx_Initialize() != STATUS_OK) return ClientErrorText();
  if (Kbx_Login("GUEST", "", &guest_session) == STATUS_OK) return std::nullopt;
  std::string failure = ClientErrorText();
  Kbx_Terminate();
  return failure;
}

void LogOutGuest() {
  const ClientLock lock;
  if (guest_session == nullptr) return;
  Kbx_Logout(std::exchange(guest_session, nullptr));
  Kbx_Terminate();
}

SessionHandle* GuestSession() { return guest_session; }

void Require(KbxStatus status, int line, std::string_view preface) {
  if (status == STATUS_OK) return;
  Raise(ErrorCode::REQUEST, status, {Source::REQUESTS, line},
        std::string(preface) + ClientErrorText());
}

RecordId ParseIdentifier(std::string_view text) {
  const std::vector<std::string> numbers = TextString(text).Tokens("{,;:");
  RecordId id = {};
  for (size_t i = 0; i < std::min(numbers.size(), std::size(id.parts)); ++i) {
    id.parts[i] = static_cast<uint32_t>(LeadingNumber(numbers[i]));
  }
  return id;
}

}  // namespace kestrune::gateway
