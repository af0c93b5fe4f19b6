#pragma once

#include <functional>
#include <span>
#include <string_view>

namespace kestrune::platform {

// The main function of a program that takes no arguments and lives on the terminal. It answers
// --help with `usage`, and fails with a message when there is no terminal. Otherwise the exit
// status is what `run` answers. A signal ends the program's dialogs, and so gives the terminal
// back.
int RunTerminalProgram(std::span<char*> arguments, std::string_view usage,
                       const std::function<int()>& run);

}  // namespace kestrune::platform
