#pragma once

#include <span>
#include <string>

#include "platform/system/signals.h"
#include "platform/ui/dialog.h"

namespace kestrune::gateway {

// The operator's hold on the gateway: four commands, which come from its menu or as signals.
class MainWindow : public platform::Dialog {
 public:
  enum Command { ABOUT = 101, KILL_SERVER = 102, CYCLE_LOG = 103, SERVER_STATISTICS = 104 };

  MainWindow();

  // Starts the gateway, serves until it is killed, and shuts it down. False when it did not start.
  // Without a user interface, the commands come from `signals`.
  bool Serve(std::span<const std::string> arguments, platform::SignalQueue& signals);

  void OnSignal(platform::Signal signal);

 private:
  void OnCommand(int id) override;
  void ShowStatistics();
  void Kill();

  bool running_ = false;
  bool killed_ = false;
  bool statistics_open_ = false;
};

}  // namespace kestrune::gateway
