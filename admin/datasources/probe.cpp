#include "admin/datasources/probe.h"

#include <kbx.h>

#include "platform/system/file.h"
#include "platform/system/process.h"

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

std::optional<std::string> FaultOfInfobase(const std::string& path) {
  using namespace platform;
  if (path.empty()) return "No path is given.";
  if (!FileExists(path)) return path + "\nThis file does not exist.";
  if (FolderExists(path)) return path + "\nThis is a folder, not an infobase.";
  if (!File::Open(path, Access::READ, Sharing::READ_WRITE)) {
    return path + "\nThis file cannot be read: " + SystemErrorText(LastSystemError());
  }
  const Probe probe = ProbeVirezudu(path);
  if (probe.outcome != Probe::FAILED) return std::nullopt;
  return path + "\nThis file is not an infobase that the gateway can serve: " + probe.warning;
}

void IntroduceEngine() { const GuestSession session; }

}  // namespace kestrune::admin
