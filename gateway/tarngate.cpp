// tarngate, the gateway: it answers the web server's requests with the pages of infobases.
#include <iostream>
#include <string>
#include <vector>

#include "gateway/resources/texts.h"
#include "gateway/server/main_window.h"
#include "platform/system/instance_lock.h"
#include "platform/ui/terminal.h"

namespace {

constexpr int EXIT_NOT_STARTED = 1;
// A shell shows this as 255, since only the low eight bits of an exit status are kept.
constexpr int EXIT_ALREADY_RUNNING = -1;

constexpr char USAGE[] = R"(Usage: tarngate [-c FILE]

Serves the infobases that FILE publishes (default: tarngate.ini) to the web
server httpsd. A name without a slash is looked for in the home, $KESTRUNE_HOME.

On a terminal the gateway shows its menu. These signals work without one too:
  TERM, INT  finish the requests in progress, and stop
  HUP        cycle the request log
  USR1       show the statistics
)";

}  // namespace

int main(int argc, char** argv) {
  using namespace kestrune;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // Tested before the instance lock is taken, so help can be had while a gateway runs. It counts
  // only as the first argument.
  if (!arguments.empty() && arguments[0] == "--help") {
    std::cout << USAGE;
    return 0;
  }

  // Declared before the window and the signals, so it is destroyed after them, when Serve has shut
  // the gateway down.
  const auto only_instance = platform::InstanceLock::Take("KESTRUNETARNGATE");
  if (!only_instance && platform::InstanceLock::IsHeldElsewhere()) {
    std::cerr << gateway::texts::WINDOW_TITLE << ": another gateway already serves this home\n";
    return EXIT_ALREADY_RUNNING;
  }

  platform::SignalQueue signals;
  const auto terminal = platform::Terminal::Attach();
  gateway::MainWindow window;
  // With a terminal, the signals go to OnSignal through this function. Without one, Serve itself
  // waits on the queue.
  if (terminal) terminal->WatchSignals(signals, [&](auto signal) { window.OnSignal(signal); });
  return window.Serve(arguments, signals) ? 0 : EXIT_NOT_STARTED;
}
