// cwsmgr: the web server's service manager.
#include "admin/servicemgr/service_dialog.h"
#include "platform/ui/terminal_program.h"

constexpr char USAGE[] = R"(Usage: cwsmgr

Starts, pauses, continues and stops the web server of the home, and clears its
caches. It needs a terminal of 80 by 24; F1 opens its help.

Environment:
  PORT, LISTEN   where a web server that it starts listens (see httpsd --help)
  KESTRUNE_HOME  the home (default ~/.local/state/kestrune)
)";

int main(int argc, char** argv) {
  using namespace kestrune;
  return platform::RunTerminalProgram({argv, argv + argc}, USAGE, [] {
    return admin::RunServiceManager(platform::WEB_SERVICE_NAME);
  });
}
