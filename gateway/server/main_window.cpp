/*
 * Runs the operator's side of the gateway. Serve starts it, then takes commands from the dialog
 * or, without a user interface, from the signal queue, and shuts it down once Kill has set
 * killed_. Buttons, menu and most signals meet in OnCommand, so they act alike. TERMINATE is the
 * exception: it goes straight to Kill and asks nothing.
 */
#include "gateway/server/main_window.h"

#include <utility>

#include "gateway/base/error_box.h"
#include "gateway/base/gateway_error.h"
#include "gateway/base/request_log.h"
#include "gateway/server/dialogs.h"
#include "gateway/server/gateway.h"
#include "platform/system/process.h"
#include "platform/ui/message_box.h"

namespace kestrune::gateway {
namespace {

using platform::Signal;

bool HasUserInterface() { return platform::UiBackEnd::Current() != nullptr; }

// Each command of the menu is a button too. Escape does nothing: the server is not to end by a
// slip.
platform::DialogTemplate MainLayout() {
  platform::DialogTemplate layout = ProductLayout(texts::WINDOW_TITLE);
  layout.menu = {{MainWindow::ABOUT, texts::MENU_ABOUT},
                 {MainWindow::CYCLE_LOG, texts::MENU_CYCLE_LOG},
                 {MainWindow::SERVER_STATISTICS, texts::MENU_STATISTICS},
                 {MainWindow::KILL_SERVER, texts::MENU_KILL}};
  layout.default_id = layout.cancel_id = platform::NO_ID;
  // The buttons take rows 4 to 7, one for each command. The height is then 8, and the line after
  // the loop makes it 9, which leaves a row free below them.
  layout.height = 4;
  for (const auto& [id, label] : layout.menu) {
    layout.controls.push_back(
        {platform::ControlKind::BUTTON, id, label, {layout.width / 2 - 9, layout.height++}});
  }
  ++layout.height;
  return layout;
}

}  // namespace

MainWindow::MainWindow() : Dialog(MainLayout()) {}

bool MainWindow::Serve(std::span<const std::string> arguments, platform::SignalQueue& signals) {
  {
    const Panel panel(texts::STARTING_CAPTION, texts::STARTING);
    if (!StartGateway(arguments)) return false;
  }
  // Before this, OnSignal lets only TERMINATE through. One that comes during the start sets
  // killed_, so the menu below is never run.
  running_ = true;
  if (!HasUserInterface()) {
    platform::WriteDebugOutput(std::string(texts::WINDOW_TITLE) + " is running\n");
    while (!killed_) OnSignal(signals.Wait());
  } else if (!killed_) {
    Run();
  }
  const Panel panel(texts::STOPPING_CAPTION, texts::STOPPING);
  ShutDownGateway();
  return true;
}

// On a terminal, one may also arrive while a message box holds up the start.
void MainWindow::OnSignal(Signal signal) {
  if (signal == Signal::TERMINATE) return Kill();
  if (running_) OnCommand(signal == Signal::HANG_UP ? CYCLE_LOG : SERVER_STATISTICS);
}

void MainWindow::OnCommand(int id) {
  switch (id) {
    case ABOUT: AboutDialog().Run(); break;
    case SERVER_STATISTICS: ShowStatistics(); break;
    case CYCLE_LOG:
      // The error is caught here, so a log that cannot be cycled does not stop the gateway.
      if (const auto error = TryFrame(CycleRequestLog)) {
        ShowErrorBox(texts::CANNOT_CYCLE_LOG + error->text);
      }
      break;
    case KILL_SERVER:
      // One letter stops every visitor's server; it asks first.
      if (platform::ShowMessageBox(texts::WINDOW_TITLE, texts::CONFIRM_KILL,
                                   platform::MessageButtons::OK_CANCEL) == platform::ID_OK) {
        Kill();
      }
      break;
  }
}

void MainWindow::Kill() {
  // EndAll alone would not do: the loop without a user interface watches killed_, and so does the
  // test before Run.
  killed_ = true;
  EndAll();
}

void MainWindow::ShowStatistics() {
  if (!HasUserInterface()) return platform::WriteDebugOutput(StatisticsReport());
  // A signal can ask again while the dialog is still open. The flag keeps a second one from
  // opening on top of it.
  if (std::exchange(statistics_open_, true)) return;
  StatisticsDialog().Run();
  statistics_open_ = false;
}

}  // namespace kestrune::gateway
