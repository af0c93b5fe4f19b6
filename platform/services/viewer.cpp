#include "platform/services/viewer.h"

#include <cerrno>

#include "platform/services/conversation.h"
#include "platform/services/program.h"
#include "platform/system/registry.h"
#include "platform/system/signals.h"

namespace kestrune::platform {
namespace {

constexpr Milliseconds POLL_INTERVAL{20};

// In the folder of the command that opens infobases.
std::string ViewerPath() {
  const RegistryKey opening(RegistryRoot::CLASSES_ROOT, "Raraduzi\\shell\\open");
  const std::string command = opening.Read("command").value_or("");
  const size_t last_slash = command.rfind('/');
  if (last_slash == std::string::npos)
    return Program::Locate(Program::PathOfSibling(VIEWER_PROGRAM));
  const size_t start = command.starts_with('"') ? 1 : 0;
  return Program::Locate(command.substr(start, last_slash + 1 - start) + VIEWER_PROGRAM);
}

// Pauses, and answers whether the viewer is still there. It ends with the program that it serves.
bool StillRuns(Program& viewer) {
  if (SignalQueue::HoldsTerminate()) viewer.Terminate();
  Sleep(POLL_INTERVAL);
  return viewer.IsRunning();
}

// A viewer that has just been started needs a moment before it listens.
bool SendViewerCommand(Program& viewer, const std::string& topic, const std::string& command) {
  const Milliseconds deadline = TickCount() + VIEWER_TIMEOUT;
  do {
    if (auto conversation = Conversation::Connect(VIEWER_SERVICE, topic, VIEWER_TIMEOUT)) {
      return conversation->Execute(command);
    }
  } while (StillRuns(viewer) && TickCount() < deadline);
  return false;
}

}  // namespace

std::string InstalledManual() {
  return Program::PathOfSibling(std::string("../share/kestrune/") + MANUAL_NAME);
}

bool ShowInViewer(const std::string& infobase, const std::string& topic) {
  auto viewer = Program::Start(ViewerPath(), {});
  if (!viewer) return false;
  SendViewerCommand(*viewer, infobase, "[open(\"" + infobase + "\")]");
  SendViewerCommand(*viewer, infobase, "[jumplink(\"" + topic + "\")]");
  while (StillRuns(*viewer)) continue;
  return true;
}

bool ShowHelpContext(const std::string& help_file, int context) {
  errno = ENOENT;
  return help_file == WEB_SERVER_HELP_FILE && context == SERVICE_MANAGER_HELP_CONTEXT &&
         ShowInViewer(InstalledManual(), "Service Manager");
}

}  // namespace kestrune::platform
