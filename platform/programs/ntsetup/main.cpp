// ntsetup: the setup program, which the launcher `setup` starts. It asks nothing, since the
// launcher has given the terminal back to the shell by the time it runs.
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/services/program.h"
#include "platform/services/viewer.h"
#include "platform/system/file.h"
#include "platform/system/home.h"
#include "platform/system/process.h"
#include "platform/system/profile.h"

namespace kestrune::installer {
namespace {

namespace fs = std::filesystem;
using namespace platform;

constexpr char USAGE[] = R"(Usage: ntsetup [PREFIX]

Installs Kestrune into the folder PREFIX (default ~/kestrune), and prepares the
home with the manual published. A configuration that exists is left as it is.

Environment:
  KESTRUNE_HOME  the home (default ~/.local/state/kestrune)
)";

// From the top of a build or of an installed copy.
constexpr const char* INSTALLED_FILES[] = {"bin/cwsmgr",
                                           "bin/httpsd",
                                           "bin/kbxmake",
                                           "bin/kbxwcfg",
                                           "bin/ntsetup",
                                           "bin/rendle",
                                           "bin/setup",
                                           "bin/tarngate",
                                           "include/kbx.h",
                                           "lib/libkbxenu.so",
                                           "lib/libkbxmgr.so",
                                           "lib/libkbxsrv.so",
                                           "lib/pkgconfig/kbx.pc",
                                           "share/kestrune/WWWDOC.KBX"};

// Used only when the home has no tarngate.ini. The value of KBX1 is the name of the section below
// it, and PrepareHome adds that section's PATH, which depends on the home.
constexpr char FIRST_CONFIGURATION[] = R"([WWW_OPTIONS]
HTTPBROWSER=browser

[VIREZUDUS]
KBX1=manual

[manual]
TITLE=The Kestrune Manual
)";

// Needed only when no PREFIX is given. Without a HOME to build on it throws, and main prints the
// message and exits with 1.
fs::path DefaultPrefix() {
  const char* user_folder = std::getenv("HOME");
  if (user_folder == nullptr || *user_folder == '\0') throw std::runtime_error("name a PREFIX");
  return fs::path(user_folder) / "kestrune";
}

// Through a new file, so that a program that is running, or has the old one open, is not harmed.
void InstallFile(const fs::path& from, const fs::path& to) {
  // The draft lies in the same folder as the target, so the rename stays within one file system
  // and replaces the old file in one step.
  const fs::path draft = to.string() + ".new";
  fs::create_directories(to.parent_path());
  // A draft may be left from a run that was cut short, and copy_file without options fails when
  // its target exists. Removing a file that is not there is no error.
  fs::remove(draft);
  fs::copy_file(from, draft);
  // Until this line the old file is whole under its name. Afterwards a process that has it open
  // keeps the old contents, and later opens get the new ones.
  fs::rename(draft, to);
}

// Each file keeps its relative path, so bin/rendle lands in PREFIX/bin/rendle. A failure throws at
// once, and the files before it in the list stay installed.
void InstallInto(const fs::path& prefix) {
  const fs::path source = Program::PathOfSibling("..");
  for (const char* file : INSTALLED_FILES) InstallFile(source / file, prefix / file);
  std::cout << "Installed Kestrune in " << prefix.string() << "\n";
}

// The manual is copied anew on every run, even when the configuration is kept, so a later setup
// brings the manual up to date.
void PrepareHome() {
  const std::string manual = InHome(MANUAL_NAME);
  InstallFile(InstalledManual(), manual);

  const std::string path = InHome("tarngate.ini");
  // symlink_status does not follow links, so a link named tarngate.ini counts as a configuration
  // even when its target is missing, and is left alone.
  if (fs::exists(fs::symlink_status(path))) {
    std::cout << "Kept the configuration " << path << "\n";
    return;
  }
  Profile configuration(FIRST_CONFIGURATION);
  if (!configuration.Set("manual", "PATH", manual) || !configuration.Save(path)) {
    throw std::runtime_error("cannot write " + path + ": " + SystemErrorText(LastSystemError()));
  }
  std::cout << "Published the manual in " << path << "\n";
}

}  // namespace
}  // namespace kestrune::installer

int main(int argc, char** argv) try {
  using namespace kestrune::installer;
  const std::string_view argument = argc > 1 ? argv[1] : "";
  // An argument that begins with a dash is never taken for a folder. An empty one is let through
  // and means the default prefix, as if none were given.
  if (argc > 2 || argument.starts_with('-')) {
    const bool asked = argument == "--help";
    (asked ? std::cout : std::cerr) << USAGE;
    return asked ? 0 : 2;
  }
  InstallInto(argument.empty() ? DefaultPrefix() : fs::absolute(argument));
  PrepareHome();
  std::cout << "Setup is complete. Run tarngate and httpsd to serve.\n";
  return 0;
} catch (const std::exception& error) {
  std::cerr << "ntsetup: " << error.what() << "\n";
  return 1;
}
