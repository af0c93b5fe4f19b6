#include "admin/setup/launcher.h"

#include <algorithm>

namespace kestrune::admin {
namespace {

using platform::LaunchContext;

constexpr char CAPTION[] = "Setup Error";
constexpr char SETUP_PROGRAM[] = "NTSETUP.EXE";
constexpr size_t MAX_COMMAND_LENGTH = 255;

// Written on one line, a blank stands before each argument, and after a program that has none.
size_t CommandLength(const std::string& program, const std::vector<std::string>& arguments) {
  size_t length = program.size() + std::max<size_t>(arguments.size(), 1);
  for (const std::string& argument : arguments) length += argument.size();
  return length;
}

}  // namespace

int LaunchSetup(LaunchContext& system, const std::vector<std::string>& arguments,
                const ShowBox& show_box) {
  if (system.HasPreviousInstance()) {
    show_box(CAPTION, "You can only run one copy of setup at a time.");
    return 0;
  }
  const std::string folder = system.CurrentFolder();
  if ((system.SystemFlags() & LaunchContext::NT_FLAG) == 0) {
    return show_box(CAPTION, "You must be running Windows NT in order to setup this software.");
  }

  const std::string program = folder + (folder.ends_with('/') ? "" : "/") + SETUP_PROGRAM;
  if (CommandLength(program, arguments) > MAX_COMMAND_LENGTH) {
    return show_box(CAPTION, "Cannot run Windows NT setup, the command is too long.");
  }
  const int result = system.Start(program, arguments);
  if (result >= LaunchContext::STARTED) return result;
  return show_box(CAPTION, "Cannot run Windows NT setup, error " + std::to_string(result) + ".");
}

}  // namespace kestrune::admin
