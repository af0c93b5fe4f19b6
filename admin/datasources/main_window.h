#pragma once

#include <functional>
#include <optional>
#include <string>

#include "admin/datasources/alias_list.h"
#include "admin/datasources/settings_dialog.h"

namespace kestrune::admin {

// The list of aliases, with the buttons and the menu that lead to the other dialogs. Each dialog
// shows the file as it is when the dialog opens; its change is made to the file as it is at the
// moment of saving, and is saved whole or not at all.
class MainWindow : public platform::Dialog {
 public:
  enum Id {
    MENU_LOG_OPTIONS = 201,
    MENU_DEFAULT_OPTIONS,
    MENU_EXIT,
    MENU_ADD,
    MENU_EDIT,
    MENU_REMOVE,
    MENU_CONTENTS,
    MENU_ABOUT = 209,
    ALIASES = 1000,
    REMOVE,
    ADD,
    HELP,
    EDIT_ALIAS,
    DEFAULT_OPTIONS = 1014,
    LOG_OPTIONS,
    EXIT = 1060,
  };

  explicit MainWindow(const platform::Profile& file);

 private:
  void OnCommand(int id) override;

  void EditAlias(const std::string& alias);
  void EditSelected();
  void RemoveSelected();
  void EditDefaultOptions();
  void EditLogOptions();
  void Exit();

  AliasList Selected() const;
  // The file as it is now; nothing, once the user has been told, when it cannot be read.
  std::optional<platform::Profile> OnDisk();
  // Tells the user of a failure.
  void Save(const std::function<bool(platform::Profile&)>& change);

  FileBrowser browser_;
};

// Runs the window on the home's configuration. Answers the program's exit status.
int RunDataSourceManager();

}  // namespace kestrune::admin
