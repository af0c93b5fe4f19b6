/*
 * Edits a copy of the server's default options and keeps a snapshot of them as first shown, so
 * that a caller can tell what the user changed.
 */
#pragma once

#include "admin/datasources/settings_dialog.h"

namespace kestrune::admin {

class DefaultsDialog : public SettingsDialog {
 public:
  enum Id {
    HEADINGS_WITH_HITS = 1007,
    ACL_FILE = 1014,
    REFERENCE_LINES = 1047,
    RECORDS_WITH_HITS,
    OK = 1050,
  };

  DefaultsDialog(const DefaultOptions& options, FileBrowser& browser);

  // Once Run has answered OK; and as they were shown.
  const DefaultOptions& Options() const { return options_; }
  const DefaultOptions& Shown() const { return shown_; }

 private:
  void OnFocus(int id) override;
  void OnChange(int id) override;
  void Browse() override;
  bool Store() override;

  DefaultOptions options_;
  DefaultOptions shown_;
  // Borrowed from the caller, so it must outlive the dialog.
  FileBrowser& browser_;
};

}  // namespace kestrune::admin
