#pragma once

#include "admin/datasources/help.h"
#include "platform/ui/dialog.h"

namespace kestrune::admin {

// Asks before aliases are removed. Run answers REMOVE or ID_CANCEL.
class RemoveDialog : public platform::Dialog {
 public:
  enum Id { REMOVE = 101, HELP };

  RemoveDialog() : Dialog(Template()) {}

 private:
  static platform::DialogTemplate Template() {
    using enum platform::ControlKind;
    return {.title = "Remove Data Source From INI",
            .width = 58,
            .height = 4,
            .controls = {{TEXT,
                          platform::NO_ID,
                          "Confirm removal of data source from TARNGATE.INI file?",
                          {2, 1}},
                         {BUTTON, REMOVE, "&Remove", {14, 3}},
                         {BUTTON, platform::ID_CANCEL, "&Cancel", {25, 3}},
                         {BUTTON, HELP, "&Help", {36, 3}}},
            .help_id = HELP};
  }

  void OnCommand(int id) override {
    if (id == HELP) return OpenHelpTopic("DSM - Delete Raraduzi");
    End(id);
  }
};

}  // namespace kestrune::admin
