#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace kestrune::test {

// A terminal of 80 by 24 on a tmux server of its own, with a shell in it that has the system's
// programs on its path. What waits throws, with the screen, when it waits in vain.
class TmuxSession {
 public:
  explicit TmuxSession(const std::string& working_folder);
  ~TmuxSession();

  // Each is a key as tmux names it ("Tab", "F1", "C-u"), or else a text to type.
  TmuxSession& Keys(const std::vector<std::string>& keys);
  // Has the shell run `command`, and then print "exit status N".
  TmuxSession& Run(const std::string& command);
  TmuxSession& Resize(int columns, int rows);

  std::string Screen() const;
  TmuxSession& Await(const std::string& text) { return AwaitPresence(text, true); }
  TmuxSession& AwaitGone(const std::string& text) { return AwaitPresence(text, false); }

 private:
  std::string Tmux(std::vector<std::string> arguments) const;
  TmuxSession& AwaitPresence(const std::string& text, bool present);

  TempFolder folder_;
};

}  // namespace kestrune::test
