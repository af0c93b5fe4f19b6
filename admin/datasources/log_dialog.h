#pragma once

#include "admin/datasources/settings_dialog.h"

namespace kestrune::admin {

class LogDialog : public SettingsDialog {
 public:
  // The record types follow each other as in LogOptions.
  enum Id {
    ENABLE = 1017,
    FILE_NAME,
    QUERIES,
    DOCUMENTS,
    CONTENTS,
    OBJECTS,
    STANDARD_OBJECTS,
    SYSTEM,
    ERRORS
  };

  LogDialog(const LogOptions& options, FileBrowser& browser);

  // Once Run has answered ID_OK; and as they were shown.
  const LogOptions& Options() const { return options_; }
  const LogOptions& Shown() const { return shown_; }

 private:
  void OnChange(int id) override;
  void Browse() override;
  bool Store() override;

  LogOptions options_;
  LogOptions shown_;
  FileBrowser& browser_;
};

}  // namespace kestrune::admin
