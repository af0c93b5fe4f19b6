#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "admin/datasources/settings.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"

namespace kestrune::admin {

// Opens the file dialog in the folder of the last file chosen; at first, in the current one.
class FileBrowser {
 public:
  std::optional<std::string> Choose(const platform::FileFilter& filter = {"All Files", "*"},
                                    platform::FileChoice choice = platform::MAY_BE_NEW);

 private:
  std::string folder_ = ".";
};

// What the three dialogs of settings share: Browse, and a last row of OK, Cancel and Help. Run
// answers ID_OK when the settings have been stored.
class SettingsDialog : public platform::Dialog {
 public:
  // Controls that have the same number wherever they stand.
  enum SharedId {
    BROWSE = 1002,
    HELP = 1003,
    WORD_COUNT = 1008,
    INFORMATION_URL = 1010,
    QUERY_URL,
    DOCUMENT_URL,
    CONTENTS_URL,
  };

 protected:
  // The layout's default button becomes OK.
  SettingsDialog(platform::DialogTemplate layout, std::string help_topic);

  // An edit's number; a negative one counts as 0.
  int32_t Count(int id) const;
  // An edit's text in the system's code page, as the gateway writes it into its pages.
  std::string CodePageText(int id) const;

  // A check box or a combo has changed.
  virtual void OnChange(int id) = 0;
  virtual void Browse() = 0;
  // Takes the settings from the controls. False keeps the dialog open.
  virtual bool Store() = 0;

 private:
  void OnCommand(int id) final;
  bool TextsFit();

  std::string help_topic_;
};

}  // namespace kestrune::admin
