#pragma once

#include <map>
#include <string>

#include "admin/datasources/alias_list.h"
#include "admin/datasources/settings_dialog.h"

namespace kestrune::admin {

// Adds or edits one alias.
class AliasDialog : public SettingsDialog {
 public:
  enum Id {
    ALIAS = 1018,
    DOCUMENT_MODE = 1043,
    ACL_MODE,
    CONTENTS_MODE = 1052,
    QUERY_MODE,
    INFORMATION_MODE,
    RECORDS_WITH_HITS,
    HEADINGS_WITH_HITS,
    WORDS_MODE,
    ACL_FILE = 1059,
    TITLE = 1061,
    PATH,
  };

  // An empty `alias` is a new one. The configuration is only read.
  AliasDialog(const platform::Profile& file, const std::string& alias, FileBrowser& browser);

  // Once Run has answered ID_OK.
  const std::string& Alias() const { return Text(ALIAS); }
  const AliasSettings& Settings() const { return settings_; }
  // As the dialog showed them when it opened.
  const AliasSettings& Shown() const { return shown_; }

 private:
  // An edit, and the combo that says whether it counts.
  struct ModalEdit {
    int edit;
    std::string own_text;  // Kept while the edit shows something else.
    std::string default_text;
  };

  void OnOpen() override;
  void OnFocus(int id) override;
  void OnChange(int id) override;
  void Browse() override;
  bool Store() override;

  void SetUpEdit(int combo, Mode mode, ModalEdit edit);
  void SetUpFlag(int combo, Setting<bool> flag);
  Mode ModeOf(int combo) const { return static_cast<Mode>(Choice(combo)); }
  Setting<bool> FlagOf(int combo) const;
  // What the controls hold, the title as it is shown.
  AliasSettings Collected() const;
  void BrowseForInfobase();
  bool CheckInfobase(const std::string& path);
  // Says what is wrong with a path that was typed, and answers whether the user keeps it.
  bool KeepsPath(const std::string& path);

  AliasList others_;
  AliasSettings settings_;
  AliasSettings shown_;
  FileBrowser& browser_;
  std::map<int, ModalEdit> modal_edits_;  // By their combos.
  int browsed_edit_ = PATH;
  std::string titled_path_;  // The infobase whose title is shown.
};

}  // namespace kestrune::admin
