/*
 * Throws gateway errors with their text cut to the size limit, and turns other standard exceptions
 * into them for TryFrame.
 */
#include "gateway/base/gateway_error.h"

#include <new>

#include "gateway/resources/texts.h"
#include "platform/system/process.h"

namespace kestrune::gateway {

void Raise(ErrorCode code, int32_t value, Site site, std::string_view text) {
  throw GatewayError{code, value, site, std::string(text.substr(0, GatewayError::MAX_TEXT_SIZE))};
}

void RaiseSystemError(ErrorCode code, Site site) {
  const int error = platform::LastSystemError();
  Raise(code, error, site, platform::SystemErrorText(error));
}

GatewayError CaughtError() {
  try {
    // Throws the current exception again to sort it by type, so this may run only inside a
    // handler. bad_alloc must precede its base, std::exception.
    throw;
  } catch (GatewayError& error) {
    return std::move(error);
  } catch (const std::bad_alloc&) {
    return {ErrorCode::OUT_OF_MEMORY, 0, {Source::MEMORY, 0}, texts::OUT_OF_MEMORY};
  } catch (const std::exception& error) {
    return {ErrorCode::REQUEST, 0, {Source::REQUESTS, 0}, error.what()};
  }
}

}  // namespace kestrune::gateway
