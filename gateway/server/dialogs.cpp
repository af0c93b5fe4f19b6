/*
 * Builds the terminal dialogs on a grid of characters and keeps the table of counters up to date.
 * ROWS drives that table throughout: StatisticsLayout makes a label and two empty cells for each
 * row, OnTimer fills the cells by their IDs, and StatisticsReport prints the same rows as text. A
 * change to ROWS thus reaches the dialog and the report together.
 */
#include "gateway/server/dialogs.h"

#include <iomanip>
#include <sstream>

#include "gateway/base/request_log.h"
#include "gateway/resources/texts.h"

namespace kestrune::gateway {
namespace {

using platform::DialogTemplate, platform::ID_OK, platform::NO_ID;
using enum platform::ControlKind;

constexpr int WIDTH = 44;
constexpr int LABEL_WIDTH = 18;
constexpr int COLUMN_WIDTH = 11;
constexpr platform::Milliseconds REFRESH_INTERVAL{10'000};
constexpr char RUNNING_SINCE[] = "Running since:";

// The number is added to 200 and to 300 to make the IDs of the row's cells. It must be unique and
// below 100, or a current cell would get the ID of a total.
constexpr struct {
  const char* label;
  Statistic kind;
  int number;
} ROWS[] = {
    {"Requests:", Statistic::REQUESTS, 7},   {"Virezudus:", Statistic::INFOBASES, 5},
    {"Users:", Statistic::USERS, 6},         {"Queries:", Statistic::QUERIES, 8},
    {"Documents:", Statistic::DOCUMENTS, 9}, {"TOCs:", Statistic::TOCS, 10},
    {"Objects:", Statistic::OBJECTS, 11},    {"Standard Objects:", Statistic::STANDARD_OBJECTS, 12},
    {"Errors:", Statistic::ERRORS, 13},
};

// "Version 1.00" has 12 characters and begins at column (44 - 12) / 2 = 16. The text has to fit in
// WIDTH.
platform::Control Centred(int id, const std::string& text, int row) {
  return {TEXT, id, text, {(WIDTH - static_cast<int>(text.size())) / 2, row}};
}

DialogTemplate With(DialogTemplate layout, platform::Control control) {
  layout.controls.push_back(std::move(control));
  return layout;
}

DialogTemplate WithOkButton(DialogTemplate layout) {
  layout.cancel_id = ID_OK;
  // Worked out before the layout is moved away: column 19 in the last row.
  const platform::Place place = {WIDTH / 2 - 3, layout.height - 1};
  return With(std::move(layout), {BUTTON, ID_OK, "&OK", place});
}

DialogTemplate StatisticsLayout() {
  // The columns begin at 2, 20 and 31, and the last ends at 42, within the 44 of WIDTH.
  constexpr int LABELS = 2, CURRENT = LABELS + LABEL_WIDTH, TOTAL = CURRENT + COLUMN_WIDTH;
  // The nine counters take rows 4 to 12 and the button row 14, so the height must grow if more
  // than one row is added.
  DialogTemplate layout = {"SERVER STATISTICS", WIDTH, 15, {}};
  layout.controls = {{TEXT, NO_ID, RUNNING_SINCE, {LABELS, 1}},
                     {TEXT, StatisticsDialog::ID_START_TIME, "", {CURRENT, 1, 2 * COLUMN_WIDTH}},
                     {TEXT, NO_ID, "Current", {CURRENT, 3}},
                     {TEXT, NO_ID, "Total", {TOTAL, 3}}};
  for (int row = 4; const auto& [label, kind, number] : ROWS) {
    layout.controls.insert(
        layout.controls.end(),
        {{TEXT, NO_ID, label, {LABELS, row}},
         {TEXT, StatisticsDialog::CURRENT_COLUMN + number, "", {CURRENT, row, COLUMN_WIDTH}},
         {TEXT, StatisticsDialog::TOTAL_COLUMN + number, "", {TOTAL, row, COLUMN_WIDTH}}});
    ++row;
  }
  return WithOkButton(std::move(layout));
}

// Pads a single digit to two places, so 7 lines up with 12; longer numbers are not aligned.
std::string Cell(uint32_t count) { return (count < 10 ? " " : "") + std::to_string(count); }

std::string StartTime() { return DateAndTime(GetStartTime().value()); }

}  // namespace

DialogTemplate ProductLayout(std::string title) {
  // Of the six rows, row 4 is where Panel puts its text and row 5 is where WithOkButton puts the
  // button.
  return {std::move(title),
          WIDTH,
          6,
          {Centred(NO_ID, texts::PRODUCT, 1), Centred(NO_ID, texts::VERSION, 2)}};
}

Panel::Panel(std::string caption, const std::string& text)
    : Dialog(With(ProductLayout(std::move(caption)), Centred(ID_TEXT, text, 4))) {
  Show();
}

AboutDialog::AboutDialog() : Dialog(WithOkButton(ProductLayout("ABOUT"))) {}

StatisticsDialog::StatisticsDialog() : Dialog(StatisticsLayout()) {}

void StatisticsDialog::OnOpen() {
  SetText(ID_START_TIME, StartTime());
  SetTimer(REFRESH_INTERVAL);
  // Fills the cells at once, as the timer's first call comes only after the interval.
  OnTimer();
}

void StatisticsDialog::OnTimer() {
  const ServerStatistics snapshot = SnapshotStatistics();
  // shown_ is empty before the first reading and so equals no snapshot; later, unchanged counters
  // cause no redrawing.
  if (snapshot == shown_) return;
  shown_ = snapshot;
  for (const auto& [label, kind, number] : ROWS) {
    SetText(CURRENT_COLUMN + number, Cell(snapshot[kind].current));
    SetText(TOTAL_COLUMN + number, Cell(snapshot[kind].total));
  }
}

std::string StatisticsReport() {
  std::ostringstream report;
  const auto write_row = [&](const char* label, auto current, auto total) {
    report << std::left << std::setw(LABEL_WIDTH) << label << std::right << std::setw(COLUMN_WIDTH)
           << current << std::setw(COLUMN_WIDTH) << total << '\n';
  };
  report << RUNNING_SINCE << ' ' << StartTime() << '\n';
  write_row("", "Current", "Total");
  // One snapshot serves all the rows, so they belong to the same reading.
  const ServerStatistics snapshot = SnapshotStatistics();
  for (const auto& [label, kind, number] : ROWS) {
    write_row(label, snapshot[kind].current, snapshot[kind].total);
  }
  return report.str();
}

}  // namespace kestrune::gateway
