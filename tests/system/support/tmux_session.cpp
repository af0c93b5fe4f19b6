/*
 * Drives a shell on a terminal by running one tmux client for each action and waiting for that
 * client to end. Keys are only delivered by then, not acted upon, so a test follows them with
 * Await or AwaitGone, which capture the screen again and again.
 */
#include "tests/system/support/tmux_session.h"

#include <csignal>
#include <fstream>
#include <stdexcept>

#include "platform/system/ascii.h"
#include "tests/system/support/running_program.h"

namespace kestrune::test {

TmuxSession::TmuxSession(const std::string& working_folder) {
  Tmux({"new-session", "-d", "-x", "80", "-y", "24", "-c", working_folder, "env", "LC_ALL=C.UTF-8",
        "PS1=ready> ", "PATH=" + platform::Program::PathOfSibling("") + ":/usr/bin:/bin", "sh"});
  // Keys sent before the prompt could arrive before the shell reads them.
  Await("ready>");
}

// A program that is still on the screen is killed outright: if it ended by the hang-up, the signals
// that come with that could make the leak sanitizer spin for ever.
TmuxSession::~TmuxSession() {
  // The eighth field of the stat file is the terminal's foreground process group.
  constexpr int FOREGROUND_GROUP_FIELD = 8;
  std::ifstream status("/proc/" + std::string(Trim(Tmux({"display", "-p", "#{pane_pid}"}))) +
                       "/stat");
  std::string field;
  for (int i = 0; i < FOREGROUND_GROUP_FIELD; ++i) status >> field;
  // For 1, kill(-1) would reach every process it may signal; for 0, the test's own group.
  if (const int group = std::atoi(field.c_str()); status && group > 1) kill(-group, SIGKILL);
  Tmux({"kill-server"});
}

std::string TmuxSession::Tmux(std::vector<std::string> arguments) const {
  // The empty configuration and the private socket keep the user's own tmux settings and sessions
  // out.
  arguments.insert(arguments.begin(),
                   {"tmux", "-u", "-f", "/dev/null", "-S", folder_.Path("socket")});
  RunningProgram client("/usr/bin/env", arguments);
  client.Wait();
  return client.Output();
}

TmuxSession& TmuxSession::Keys(const std::vector<std::string>& keys) {
  // After "--", a text that starts with a hyphen is typed, not taken as an option.
  std::vector<std::string> arguments = {"send-keys", "--"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  Tmux(std::move(arguments));
  return *this;
}

TmuxSession& TmuxSession::Run(const std::string& command) {
  // The typed line shows "$?" itself, so awaiting "exit status 0" matches only what echo prints.
  return Keys({command + "; echo exit status $?", "Enter"});
}

TmuxSession& TmuxSession::Resize(int columns, int rows) {
  Tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
  return *this;
}

std::string TmuxSession::Screen() const { return Tmux({"capture-pane", "-p"}); }

TmuxSession& TmuxSession::AwaitPresence(const std::string& text, bool present) {
  if (Eventually([&] { return (Screen().find(text) != std::string::npos) == present; }))
    return *this;
  throw std::runtime_error("\"" + text + (present ? "\" never came" : "\" never went") + ":\n" +
                           Screen());
}

}  // namespace kestrune::test
