/*
 * Edits the options of the request log: a switch, a file name and a row of record types. The
 * constructor fills the controls, then lets Store read them back, so that the snapshot and the
 * final answer are made the same way. Turning logging off disables the file name and its button,
 * but not the record types.
 */
#include "admin/datasources/log_dialog.h"

namespace kestrune::admin {

using enum platform::ControlKind;
using platform::NO_ID;

LogDialog::LogDialog(const LogOptions& options, FileBrowser& browser)
    : SettingsDialog({"Log Options",
                      70,
                      14,
                      {{CHECK_BOX, ENABLE, "&Enable Logging", {2, 1}},
                       {TEXT, NO_ID, "Log &File:", {2, 2}},
                       {EDIT, FILE_NAME, "", {12, 2, 44}},
                       {BUTTON, BROWSE, "&Browse...", {56, 2}},
                       {TEXT, NO_ID, "Log", {2, 4}},
                       {CHECK_BOX, QUERIES, "&Queries", {4, 5}},
                       {CHECK_BOX, DOCUMENTS, "&Documents", {4, 6}},
                       {CHECK_BOX, CONTENTS, "&Table Of Contents", {4, 7}},
                       {CHECK_BOX, OBJECTS, "&Objects", {4, 8}},
                       {CHECK_BOX, STANDARD_OBJECTS, "&Standard Objects", {4, 9}},
                       {CHECK_BOX, SYSTEM, "S&ystem", {4, 10}},
                       {CHECK_BOX, ERRORS, "E&rrors", {4, 11}}}},
                     "DSM - Log Options..."),
      options_(options),
      browser_(browser) {
  SetChecked(ENABLE, options.enabled);
  SetText(FILE_NAME, options.file);
  // The ids are consecutive, so QUERIES goes with records[0] and ERRORS with records[6]; ids and
  // array must keep the same order.
  for (int id = QUERIES; id <= ERRORS; ++id) SetChecked(id, options.records[id - QUERIES]);
  OnChange(ENABLE);
  Store();
  shown_ = options_;
}

void LogDialog::OnChange(int) {
  Enable(FILE_NAME, IsChecked(ENABLE));
  Enable(BROWSE, IsChecked(ENABLE));
}

void LogDialog::Browse() {
  if (const auto file = browser_.Choose()) SetText(FILE_NAME, *file);
}

bool LogDialog::Store() {
  options_.enabled = IsChecked(ENABLE);
  // Stored even while logging is off, so the name is still there when it is turned on again.
  options_.file = Text(FILE_NAME);
  for (int id = QUERIES; id <= ERRORS; ++id) options_.records[id - QUERIES] = IsChecked(id);
  return true;
}

}  // namespace kestrune::admin
