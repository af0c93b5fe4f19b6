// kbxwcfg: the data source manager.
#include "admin/datasources/main_window.h"
#include "platform/ui/terminal_program.h"

// A raw string: its line breaks and indents are part of the text.
constexpr char USAGE[] = R"(Usage: kbxwcfg

Edits the gateway's configuration, tarngate.ini in the home: the published
infobases, their options, and the request log. It needs a terminal of 80 by 24;
F1 opens its help.

Environment:
  KESTRUNE_HOME  the home (default ~/.local/state/kestrune)
)";

int main(int argc, char** argv) {
  // The arguments include the program's name, as argv[0]. The exit status is whatever
  // RunTerminalProgram answers.
  return kestrune::platform::RunTerminalProgram({argv, argv + argc}, USAGE,
                                                kestrune::admin::RunDataSourceManager);
}
