/*
 * Runs programs in the background with their output in a file, which is read afresh at each poll.
 * Waiting for a text also ends when the program does, so a failed start is noticed early.
 */
#include "tests/system/support/running_program.h"

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace kestrune::test {
namespace {

using namespace std::chrono_literals;
using platform::Program;

std::string ProgramPath(const std::string& name) {
  return name.find('/') == std::string::npos ? Program::PathOfSibling(name) : name;
}

// Called for the base class's argument, so PORT is set before the constructor there starts the
// program. It stays set for programs started later.
std::string HttpsdOnAnyPort() {
  setenv("PORT", "0", 1);
  return "httpsd";
}

}  // namespace

bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

RunningProgram::RunningProgram(const std::string& name, const std::vector<std::string>& arguments)
    : program_(
          Program::StartDetached(ProgramPath(name), arguments, folder_.Path("output")).value()) {}

RunningProgram::~RunningProgram() {
  // It leads a process group, which holds all that it has started.
  if (program_.IsRunning()) kill(-Id(), SIGKILL);
  Wait();
}

bool RunningProgram::AwaitOutput(const std::string& text) {
  const auto printed = [&] { return Output().find(text) != std::string::npos; };
  Eventually([&] { return printed() || !program_.IsRunning(); });
  // Looks once more, because the text may have come between the last look and the program's end.
  return printed();
}

void RunningProgram::Send(int signal) {
  if (program_.IsRunning()) kill(Id(), signal);
}

int RunningProgram::Stop() {
  Send(SIGTERM);
  return Wait();
}

WebServer::WebServer() : RunningProgram(HttpsdOnAnyPort()) {
  if (!AwaitOutput("/kbx/\n")) throw std::runtime_error("httpsd did not start: " + Output());
  const std::string output = Output();
  // The awaited text follows the port, so the number is complete: from ":40123/kbx/", stoi takes
  // 40123 and stops at the slash.
  port_ = std::stoi(output.substr(output.rfind(':') + 1));
}

}  // namespace kestrune::test
