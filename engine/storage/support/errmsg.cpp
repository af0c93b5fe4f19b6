/*
 * Turns failures into result codes and a last-error text. A raise stores its site, formats the
 * text from it and throws the code; `CurrentErrorCode` maps a caught exception back to a code.
 * Site and text are single shared variables, so a new message overwrites the one before.
 */
#include "engine/storage/support/errmsg.h"

#include <cstdio>
#include <new>
#include <stdexcept>

#include "platform/system/bytes.h"
#include "platform/system/process.h"

namespace kestrune::engine {
namespace {

constexpr size_t LAST_ERROR_SIZE = 1024;
constexpr Site DAMAGED_CONTENTS_SITE{896};
constexpr Site EXHAUSTION_SITE{473};

Site last_site{0};
char last_error[LAST_ERROR_SIZE];

ResultCode Report(Message message, Site site) {
  SetErrorSite(site);
  return FormatEngineError(message);
}

}  // namespace

void Raise(Message message, Site site) { Throw(Report(message, site)); }

void RaiseDamaged() { Raise(Message::DAMAGED_PAGE, DAMAGED_CONTENTS_SITE); }

void Throw(ResultCode code) { throw EngineError(code); }

void SetErrorSite(Site site) { last_site = site; }

void RaiseEngineError(Message message) { Throw(FormatEngineError(message)); }

// DAMAGED_PAGE at site 896 leaves "ERROR 48.896: " and answers -10.
ResultCode FormatEngineError(Message message) {
  // Messages have no words of their own. Those about files end with the system's, also empty.
  const char* system_text = message <= Message::LOCALE_MISSING ? " ()" : "";
  std::snprintf(last_error, sizeof last_error, "ERROR %d.%d: %s", static_cast<int>(message),
                last_site.number, system_text);
  platform::ClearSystemError();
  return CodeOf(message);
}

// The view looks into the shared buffer: copy it to keep it past the next message.
std::string_view LastErrorText() { return last_error; }

ResultCode CurrentErrorCode() noexcept {
  try {
    // Rethrowing lets the handlers sort the exception by type; with none in flight it terminates
    // the program.
    throw;
  } catch (const EngineError& error) {
    return error.Code();
  } catch (const OutOfBounds&) {
    return Report(Message::DAMAGED_PAGE, DAMAGED_CONTENTS_SITE);
  } catch (const std::bad_alloc&) {
    return Report(Message::OUT_OF_MEMORY, EXHAUSTION_SITE);
  } catch (const std::length_error&) {
    return Report(Message::OUT_OF_MEMORY, EXHAUSTION_SITE);
  } catch (...) {
    return IMPOSSIBLE_ARGUMENT;
  }
}

}  // namespace kestrune::engine
