#include "tests/system/support/tmux_session.h"

#include <stdexcept>

#include "tests/system/support/running_program.h"

namespace kestrune::test {

TmuxSession::TmuxSession(const std::string& working_folder) {
  Tmux({"new-session", "-d", "-x", "80", "-y", "24", "-c", working_folder, "env", "LC_ALL=C.UTF-8",
        "PS1=ready> ", "PATH=" + platform::Program::PathOfSibling("") + ":/usr/bin:/bin", "sh"});
  Await("ready>");
}

TmuxSession::~TmuxSession() { Tmux({"kill-server"}); }

std::string TmuxSession::Tmux(std::vector<std::string> arguments) const {
  arguments.insert(arguments.begin(),
                   {"tmux", "-u", "-f", "/dev/null", "-S", folder_.Path("socket")});
  RunningProgram client("/usr/bin/env", arguments);
  client.Wait();
  return client.Output();
}

TmuxSession& TmuxSession::Keys(const std::vector<std::string>& keys) {
  std::vector<std::string> arguments = {"send-keys", "--"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  Tmux(std::move(arguments));
  return *this;
}

TmuxSession& TmuxSession::Run(const std::string& command) {
  return Keys({command + "; echo exit status $?", "Enter"});
}

std::string TmuxSession::Screen() const { return Tmux({"capture-pane", "-p"}); }

TmuxSession& TmuxSession::AwaitPresence(const std::string& text, bool present) {
  if (Eventually([&] { return (Screen().find(text) != std::string::npos) == present; }))
    return *this;
  throw std::runtime_error("\"" + text + (present ? "\" never came" : "\" never went") + ":\n" +
                           Screen());
}

}  // namespace kestrune::test
