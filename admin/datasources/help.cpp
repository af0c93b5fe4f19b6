/*
 * Finds the manual and shows it in the viewer at a given topic. The manual beside the lookup
 * database named in the registry comes first, and the installed one stands in when that is not to
 * be had.
 */
#include "admin/datasources/help.h"

#include <filesystem>

#include "admin/datasources/probe.h"
#include "platform/services/viewer.h"
#include "platform/system/file.h"
#include "platform/system/registry.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"

namespace kestrune::admin {
namespace {

using namespace platform;

// Beside the local lookup database; failing that, the one that came with this program.
std::string FindManual() {
  const RegistryKey lookup(RegistryRoot::LOCAL_MACHINE, "SOFTWARE\\KESTRUNE\\SERVER\\LOOKUP");
  if (!lookup.Exists()) IntroduceEngine();
  const auto database = lookup.Read("LOCAL");
  if (!database) {
    // A key without the value gives the first text, no key at all the second.
    ShowMessageBox("Help Error",
                   lookup.Exists() ? "Error Querying Registry" : "ERROR Opening Registry");
    return InstalledManual();
  }
  const auto manual = std::filesystem::path(*database).replace_filename(MANUAL_NAME);
  // A bare file name has no parent path, and would be looked for in the current directory.
  return manual.has_parent_path() && FileExists(manual) ? manual.string() : InstalledManual();
}

}  // namespace

void OpenHelpTopic(const std::string& topic) {
  const std::string manual = FindManual();
  bool started = false;
  UiBackEnd::Current()->Lend([&] { started = ShowInViewer(manual, topic); });
  if (!started) ShowMessageBox("KBXWCFG.EXE Error", std::string("Couldn't find ") + VIEWER_PROGRAM);
}

}  // namespace kestrune::admin
