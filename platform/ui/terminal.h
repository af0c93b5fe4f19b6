#pragma once

#include <functional>
#include <memory>

#include "platform/system/signals.h"
#include "platform/ui/dialog.h"

namespace kestrune::platform {

// Shows dialogs on the whole terminal, and gives it back as it was when it goes.
//
// Tab and the arrows move the focus; Space or Enter presses; F1 is help, F2 browses, F10 is the
// menu and Escape cancels. Outside an edit, a label's marked letter presses it. Ctrl-C is
// Signal::TERMINATE.
class Terminal : public UiBackEnd {
 public:
  // Null unless standard input and output are a terminal with this process in its foreground.
  static std::unique_ptr<Terminal> Attach();

  // `handler` hears the signals that arrive while a dialog waits for input; TERMINATE too when the
  // terminal is lost. Without one, TERMINATE ends every dialog.
  virtual void WatchSignals(SignalQueue& signals, std::function<void(Signal)> handler) = 0;
};

}  // namespace kestrune::platform
