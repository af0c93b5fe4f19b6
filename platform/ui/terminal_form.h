#pragma once

#include <newt.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace kestrune::platform {

constexpr int DIMMED_COLORS = NEWT_COLORSET_CUSTOM(0);
constexpr int MNEMONIC_COLORS = NEWT_COLORSET_CUSTOM(1);
constexpr int CHECK_BOX_MNEMONIC_COLORS = NEWT_COLORSET_CUSTOM(2);

// A dialog's controls as they are now, made of the terminal library's widgets. The dialog alone
// keeps state: a form is made anew for each thing that happens.
class TerminalForm {
 public:
  explicit TerminalForm(const Dialog& dialog);
  TerminalForm(const TerminalForm&) = delete;
  ~TerminalForm() { newtFormDestroy(form_); }

  newtComponent Form() const { return form_; }
  // Tells the dialog what was typed into the focused control, or where its cursor went.
  void ReadBack(Dialog& dialog) const;

 private:
  newtComponent form_;
  newtComponent focused_ = nullptr;
};

}  // namespace kestrune::platform
