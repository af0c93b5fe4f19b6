#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/services/program.h"
#include "tests/support/temp_folder.h"

namespace kestrune::test {

// Polls until `condition` holds. False after half a minute.
bool Eventually(const std::function<bool()>& condition);

// A program that runs beside the test, without a terminal. It is killed when the object goes.
class RunningProgram {
 public:
  // A bare name is one of the system's own programs.
  explicit RunningProgram(const std::string& name, const std::vector<std::string>& arguments = {});
  ~RunningProgram();

  int Id() const { return program_.Id(); }
  // All that it has printed, on either stream.
  std::string Output() const { return ReadFile(folder_.Path("output")); }
  // False when it ends without having printed `text`.
  bool AwaitOutput(const std::string& text);

  void Send(int signal);
  // Both answer the exit status. Stop sends TERM first.
  int Wait() { return program_.Wait(); }
  int Stop();

 private:
  TempFolder folder_;
  platform::Program program_;
};

// httpsd on a free port, ready to answer.
class WebServer : public RunningProgram {
 public:
  WebServer();
  int Port() const { return port_; }

 private:
  int port_;
};

}  // namespace kestrune::test
