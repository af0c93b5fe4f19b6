// What the gateway shows on a terminal, besides its main window.
#pragma once

#include <optional>
#include <string>

#include "gateway/base/statistics.h"
#include "platform/ui/dialog.h"

namespace kestrune::gateway {

// The product's name and version, and below them room for two rows more.
platform::DialogTemplate ProductLayout(std::string title);

// Says what the gateway is busy with, for as long as it lives.
class Panel : public platform::Dialog {
 public:
  static constexpr int ID_TEXT = 101;

  Panel(std::string caption, const std::string& text);
};

class AboutDialog : public platform::Dialog {
 public:
  AboutDialog();
};

// The counters, read afresh every ten seconds.
class StatisticsDialog : public platform::Dialog {
 public:
  static constexpr int ID_START_TIME = 101;
  // Each of these and a row's own number make the ID of a cell.
  static constexpr int CURRENT_COLUMN = 200;
  static constexpr int TOTAL_COLUMN = 300;

  StatisticsDialog();

 private:
  void OnOpen() override;
  void OnTimer() override;

  std::optional<ServerStatistics> shown_;
};

// The same table as lines of text.
std::string StatisticsReport();

}  // namespace kestrune::gateway
