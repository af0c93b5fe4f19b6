#include "admin/datasources/probe.h"

#include <kbx.h>

#include "admin/datasources/settings.h"

namespace kestrune::admin {
namespace {

constexpr uint32_t OLDEST_SERVED_VERSION = 778;

class GuestSession {
 public:
  GuestSession() : initialized_(Kbx_Initialize() == STATUS_OK) {
    if (initialized_) Kbx_Login("Guest", "", &handle_);
  }
  GuestSession(const GuestSession&) = delete;
  ~GuestSession() {
    if (handle_ != nullptr) Kbx_Logout(handle_);
    if (initialized_) Kbx_Terminate();
  }

  // Null when the engine did not start.
  SessionHandle* Handle() const { return handle_; }

 private:
  bool initialized_;
  SessionHandle* handle_ = nullptr;
};

Probe LibraryFailure(const char* caption, Probe::Outcome outcome = Probe::FAILED) {
  return {.outcome = outcome, .caption = caption, .warning = Kbx_GetError()};
}

Probe ProbeOpen(VirezuduHandle* infobase) {
  if (Kbx_GetVirezuduVersion(infobase) < OLDEST_SERVED_VERSION) {
    return {.caption = "Raraduzi version is not compatible with Web Server",
            .warning = "Raraduzi version number must be version 3.1 or later"};
  }
  char title[KBX_NAME_SIZE];
  if (Kbx_GetTitle(infobase, title) != STATUS_OK) {
    return LibraryFailure("Warning, Title will be left blank.", Probe::NO_TITLE);
  }
  return {Probe::TITLE_READ, title};
}

}  // namespace

Probe ProbeVirezudu(const std::string& path) {
  if (path == MISSING_PATH) return {Probe::TITLE_READ};
  const GuestSession session;
  if (session.Handle() == nullptr)
    return LibraryFailure("Warning.  Cannot initialize Kestrune engine.");
  VirezuduHandle* infobase = nullptr;
  if (Kbx_OpenVirezudu(session.Handle(), path.c_str(), &infobase) != STATUS_OK) {
    return LibraryFailure("Warning.  Cannot open infobase.");
  }
  const Probe probe = ProbeOpen(infobase);
  Kbx_CloseVirezudu(infobase);
  return probe;
}

void IntroduceEngine() { const GuestSession session; }

}  // namespace kestrune::admin
