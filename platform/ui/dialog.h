// A dialog is a table of controls with numbers and labels, and a procedure that receives commands.
// A back end shows it: the terminal, or a test's script.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/system/clock.h"

namespace kestrune::platform {

enum class ControlKind { TEXT, BUTTON, CHECK_BOX, EDIT, COMBO, LIST, MULTIPLE_LIST };

// In characters, from the top left corner inside the dialog's frame. A button needs the length of
// its label and 3, a check box that and 4; a text without a width takes its own.
struct Place {
  int column = 0;
  int row = 0;
  int width = 0;
  int height = 1;
};

constexpr int NO_ID = -1;
constexpr int ID_OK = 1;
constexpr int ID_CANCEL = 2;

struct Control {
  ControlKind kind;
  int id;
  std::string label;  // An '&' marks the letter that presses it.
  Place place;
};

struct MenuItem {
  int id;
  std::string label;
};

struct DialogTemplate {
  std::string title;
  int width;  // At most 76 by 20, so that it fits a terminal of 80 by 24.
  int height;
  std::vector<Control> controls;  // In the order that Tab follows.
  std::vector<MenuItem> menu = {};
  int default_id = ID_OK;     // Pressed by Enter in an edit.
  int cancel_id = ID_CANCEL;  // Pressed by Escape.
  int help_id = NO_ID;        // Pressed by F1.
  int browse_id = NO_ID;      // Pressed by F2, which leaves the focus in its edit.
};

struct ControlState : Control {
  std::string text;  // Without the '&'.
  bool enabled = true;
  bool checked = false;
  std::vector<std::string> items = {};
  size_t cursor = 0;            // A combo's choice, or a list's current item.
  std::set<size_t> marks = {};  // Of a multiple list.

  bool TakesFocus() const { return enabled && kind != ControlKind::TEXT; }
};

// `label` as it is shown, and the lower-case letter that presses it (0 when there is none).
std::string WithoutMnemonic(std::string label);
char MnemonicOf(const std::string& label);

class Dialog {
 public:
  explicit Dialog(DialogTemplate layout);
  Dialog(const Dialog&) = delete;
  virtual ~Dialog();

  // Shows the dialog over the others until it ends, and answers the result given to End.
  int Run();
  // Shows it, as it is now, without waiting for input: a panel, or progress during a command.
  void Show();
  void End(int result) { result_ = result; }
  // Ends every running dialog with ID_CANCEL, without asking their procedures. So does any that one
  // of them opens on its way out.
  static void EndAll();

  const std::string& Text(int id) const { return State(id).text; }
  void SetText(int id, std::string text) { Mutable(id).text = std::move(text); }
  bool IsEnabled(int id) const { return State(id).enabled; }
  void Enable(int id, bool enabled) { Mutable(id).enabled = enabled; }
  bool IsChecked(int id) const { return State(id).checked; }
  void SetChecked(int id, bool checked) { Mutable(id).checked = checked; }
  // The first item becomes the current one, and none is marked.
  void SetItems(int id, std::vector<std::string> items);
  size_t Choice(int id) const { return State(id).cursor; }
  void SetChoice(int id, size_t index) { Mutable(id).cursor = index; }
  // The marked items of a list; when none is marked, its current item.
  std::vector<size_t> Selection(int id) const;
  // A disabled control passes the focus on to the next one.
  int Focus() const;
  void SetFocus(int id) { focus_ = id; }
  // OnTimer is called at this interval while the dialog waits for input.
  void SetTimer(Milliseconds interval) { timer_ = interval; }

  // For back ends: what there is to show, and what the user does. Acting on a disabled control does
  // nothing and answers false.
  const DialogTemplate& Layout() const { return layout_; }
  const std::vector<ControlState>& Controls() const { return controls_; }
  const ControlState& State(int id) const;
  Milliseconds Timer() const { return timer_; }
  bool UserPresses(int id);  // A button, a menu item, a check box, or a list's current item.
  bool UserTypes(int id, std::string text);
  bool UserChooses(int id, size_t index);
  bool UserMarks(int id, size_t index);  // Or takes the mark away.
  bool UserFocuses(int id);
  void TimerExpires() { OnTimer(); }

 protected:
  virtual void OnOpen() {}
  // A control was pressed, or a combo's choice has changed. By default OK and Cancel end the
  // dialog.
  virtual void OnCommand(int id);
  virtual void OnFocus(int /*id*/) {}
  virtual void OnTimer() {}

 private:
  ControlState& Mutable(int id) { return const_cast<ControlState&>(State(id)); }
  void Hide();

  DialogTemplate layout_;
  std::vector<ControlState> controls_;
  int focus_ = NO_ID;
  Milliseconds timer_{0};
  std::optional<int> result_;
  bool shown_ = false;
  bool abandoned_ = false;  // By EndAll.
};

// While one exists, it shows every dialog. All of this belongs to one thread.
class UiBackEnd {
 public:
  UiBackEnd();
  UiBackEnd(const UiBackEnd&) = delete;
  virtual ~UiBackEnd();

  // Null when there is none. Dialogs then show nothing and end at once with ID_CANCEL.
  static UiBackEnd* Current();

  // Dialogs open and close in the order of a stack.
  virtual void Open(const Dialog& dialog) = 0;
  virtual void Paint(const Dialog& dialog) = 0;
  virtual void Close() = 0;
  // Waits for one thing to happen, and tells the dialog.
  virtual void Step(Dialog& dialog) = 0;
  // Leaves the screen and the keyboard to another program for as long as `borrower` runs.
  virtual void Lend(const std::function<void()>& borrower) { borrower(); }
};

}  // namespace kestrune::platform
