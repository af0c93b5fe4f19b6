// setup: the launcher of the setup program.
#include <iostream>

#include "admin/setup/launcher.h"
#include "platform/ui/message_box.h"
#include "platform/ui/terminal.h"

namespace {

using namespace kestrune::platform;

constexpr char USAGE[] = R"(Usage: ./setup [PREFIX]

Run it in its own folder. It starts the setup program there, ntsetup, which
installs Kestrune into PREFIX (default ~/kestrune) and prepares the home with the
manual published. It does not wait for that; in a script, run ntsetup itself.

Exit status: 32 when the setup program was started, 1 when it was not, and 0 when
another copy of setup is running.
)";

// The terminal is taken only for a box: after a start it is the setup program's.
int ShowBoxOnTerminal(const std::string& caption, const std::string& text) {
  SignalQueue signals;
  const auto terminal = Terminal::Attach();
  if (terminal) terminal->WatchSignals(signals, [](Signal) { Dialog::EndAll(); });
  return ShowMessageBox(caption, text);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (!arguments.empty() && arguments[0] == "--help") {
    std::cout << USAGE;
    return 0;
  }
  return kestrune::admin::LaunchSetup(*LaunchContext::Open("setup"), arguments, ShowBoxOnTerminal);
}
