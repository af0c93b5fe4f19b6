/*
 * Calls `run` with a terminal attached and signals watched, and turns a std::exception into a
 * message and EXIT_FAILURE.
 */
#include "platform/ui/terminal_program.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/ui/terminal.h"

namespace kestrune::platform {

int RunTerminalProgram(std::span<char*> arguments, std::string_view usage,
                       const std::function<int()>& run) try {
  constexpr int EXIT_USAGE = 2;
  if (arguments.size() > 1) {
    const bool asked = std::string_view(arguments[1]) == "--help";
    (asked ? std::cout : std::cerr) << usage;
    return asked ? EXIT_SUCCESS : EXIT_USAGE;
  }
  // Declared before the terminal, which keeps its address, and so destroyed after it.
  SignalQueue signals;
  const auto terminal = Terminal::Attach();
  if (!terminal) throw std::runtime_error("this program needs a terminal");
  terminal->WatchSignals(signals, [](Signal) { Dialog::EndAll(); });
  return run();
} catch (const std::exception& error) {
  // The locals are destroyed before this handler runs, so the terminal is already given back.
  std::cerr << std::filesystem::path(arguments[0]).filename().string() << ": " << error.what()
            << "\n";
  return EXIT_FAILURE;
}

}  // namespace kestrune::platform
