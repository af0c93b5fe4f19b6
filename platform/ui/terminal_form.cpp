/*
 * Turns a dialog's state into newt widgets and carries the user's input back. The constructor
 * makes a widget for each control, lays the mnemonic letters over them and remembers the focused
 * control's widget. ReadBack looks at that widget alone and finds its control by the dialog's
 * present focus, so it must run before the key that ended the form is handled. Disabled controls
 * become plain labels, which newt never stops on.
 */
#include "platform/ui/terminal_form.h"

#include <algorithm>

#include "platform/ui/shown_text.h"

namespace kestrune::platform {
namespace {

// Cuts as well as pads: the result is exactly `width` bytes, or empty for a negative width.
std::string Padded(std::string text, int width) {
  text.resize(std::max(width, 0), ' ');
  return text;
}

std::string ComboText(const ControlState& combo) {
  // A cursor past the end, as with an empty list, shows as blanks.
  const std::string choice = combo.cursor < combo.items.size() ? combo.items[combo.cursor] : "";
  // Of the width, " <" and ">" around the text take three columns and " v" takes two, so a combo
  // 20 wide has 15 for its choice.
  return Padded(choice, combo.place.width - 5) + " v";
}

newtComponent MakeText(const ControlState& control) {
  const auto [column, row, width, height] = control.place;
  if (width == 0) return newtLabel(column, row, ShownText(control.text).c_str());
  // A Windows-1252 text is wrapped before ShownText converts it, while a byte is still a column:
  // \xE9 is one byte here but two in UTF-8.
  const std::vector<std::string> lines = !control.items.empty() ? control.items
                                         : height > 1           ? WrapText(control.text, width)
                                                                : std::vector{control.text};
  std::string text;
  for (const std::string& line : lines) text += ShownText(line) + "\n";
  newtComponent box = newtTextbox(column, row, width, height, 0);
  newtTextboxSetText(box, text.c_str());
  return box;
}

// Dim, and in round brackets for a terminal without colours.
newtComponent MakeDisabled(const ControlState& control) {
  std::string text;
  switch (control.kind) {
    case ControlKind::BUTTON: text = " (" + control.text + ")"; break;
    case ControlKind::COMBO: text = " (" + ComboText(control) + ")"; break;
    case ControlKind::CHECK_BOX: text = (control.checked ? "(*) " : "( ) ") + control.text; break;
    case ControlKind::EDIT: text = "(" + Padded(control.text, control.place.width - 2) + ")"; break;
    default: text = control.text;
  }
  newtComponent label = newtLabel(control.place.column, control.place.row, ShownText(text).c_str());
  newtLabelSetColors(label, DIMMED_COLORS);
  return label;
}

newtComponent MakeList(const ControlState& control) {
  const auto [column, row, width, height] = control.place;
  const bool scrolls = std::ssize(control.items) > height;
  newtComponent list = newtListbox(column, row, height, scrolls ? NEWT_FLAG_SCROLL : 0);
  newtListboxSetWidth(list, width);
  for (size_t i = 0; i < control.items.size(); ++i) {
    std::string text = control.items[i];
    // The mark is part of the entry's text, so a changed mark shows when the next form is made.
    if (control.kind == ControlKind::MULTIPLE_LIST)
      text.insert(0, control.marks.contains(i) ? "[*] " : "[ ] ");
    // An item's key is its number, as a pointer.
    newtListboxAppendEntry(list, ShownText(text).c_str(), reinterpret_cast<void*>(i));
  }
  if (!control.items.empty()) newtListboxSetCurrent(list, static_cast<int>(control.cursor));
  return list;
}

// The check for a disabled control comes first, so the cases below deal with enabled ones alone.
newtComponent MakeWidget(const ControlState& control) {
  if (!control.enabled) return MakeDisabled(control);
  const auto [column, row, width, height] = control.place;
  const std::string text = ShownText(control.text);
  switch (control.kind) {
    case ControlKind::TEXT: return MakeText(control);
    case ControlKind::BUTTON: return newtCompactButton(column, row, text.c_str());
    case ControlKind::COMBO:
      return newtCompactButton(column, row, ShownText(ComboText(control)).c_str());
    case ControlKind::CHECK_BOX:
      return newtCheckbox(column, row, text.c_str(), control.checked ? '*' : ' ', nullptr, nullptr);
    case ControlKind::EDIT:
      return newtEntry(column, row, text.c_str(), width, nullptr, NEWT_FLAG_SCROLL);
    default: return MakeList(control);
  }
}

// The letter that presses the control, marked where the widget shows it; null for none.
newtComponent MakeMnemonic(const ControlState& control) {
  // The index of '&' is also the letter's column in the text shown without it. In "Save &As" it is
  // 5, so on a check box at column 10 the letter stands at 10 + 4 + 5 = 19. An '&' at the very end
  // marks nothing.
  const size_t mark = control.label.find('&');
  if (!control.enabled || mark == std::string::npos || mark + 1 >= control.label.size())
    return nullptr;
  int offset = 0;  // Where the widget begins its label.
  switch (control.kind) {
    case ControlKind::BUTTON: offset = 2; break;     // " <Label>"
    case ControlKind::CHECK_BOX: offset = 4; break;  // "[ ] Label"
    case ControlKind::TEXT:
      // In a box the letter may have moved to another line, so only a one-line label gets its
      // mark.
      if (control.place.width != 0) return nullptr;
      break;
    default: return nullptr;
  }
  const std::string letter(1, control.label[mark + 1]);
  newtComponent label = newtLabel(control.place.column + offset + static_cast<int>(mark),
                                  control.place.row, ShownText(letter).c_str());
  newtLabelSetColors(
      label, control.kind == ControlKind::CHECK_BOX ? CHECK_BOX_MNEMONIC_COLORS : MNEMONIC_COLORS);
  return label;
}

}  // namespace

// Without the flag, newt would leave the form on F12, a key that the terminal does not ask for.
TerminalForm::TerminalForm(const Dialog& dialog)
    : form_(newtForm(nullptr, nullptr, NEWT_FLAG_NOF12)) {
  const int focus = dialog.Focus();
  // The form clears only the area that its widgets span.
  const DialogTemplate& layout = dialog.Layout();
  // It goes in first, so that the other widgets are drawn over it.
  newtFormAddComponent(form_, newtTextbox(0, 0, layout.width, layout.height, 0));
  for (const ControlState& control : dialog.Controls()) {
    newtComponent widget = MakeWidget(control);
    newtFormAddComponent(form_, widget);
    // If the focus is on no control, or on one that does not take it, focused_ stays null and
    // ReadBack does nothing.
    if (control.id == focus && control.TakesFocus()) focused_ = widget;
  }
  // Drawn after every widget, so that they stand over their labels.
  for (const ControlState& control : dialog.Controls()) {
    if (newtComponent mnemonic = MakeMnemonic(control)) newtFormAddComponent(form_, mnemonic);
  }
  if (focused_ != nullptr) newtFormSetCurrent(form_, focused_);
}

void TerminalForm::ReadBack(Dialog& dialog) const {
  if (focused_ == nullptr) return;
  const ControlState& control = dialog.State(dialog.Focus());
  if (control.kind == ControlKind::EDIT) {
    // A text that was only shown keeps its own bytes.
    const std::string typed = newtEntryGetValue(focused_);
    // A stored \xE9 is shown as two UTF-8 bytes. The comparison is with the shown form, so leaving
    // the edit untouched does not replace the one byte by the two.
    if (typed != ShownText(control.text)) dialog.UserTypes(control.id, typed);
  } else if (control.kind == ControlKind::LIST || control.kind == ControlKind::MULTIPLE_LIST) {
    // The pointer is the item's number again. Null is item 0, not a failure.
    dialog.UserChooses(control.id, reinterpret_cast<size_t>(newtListboxGetCurrent(focused_)));
  }
}

}  // namespace kestrune::platform
