#include "platform/ui/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <utility>

#include "platform/ui/shown_text.h"
#include "platform/ui/terminal_form.h"

namespace kestrune::platform {
namespace {

using enum ControlKind;

constexpr int CONTROL_C = 3;
constexpr int SPACE = ' ';
constexpr Milliseconds SIGNAL_INTERVAL{200};

// A list that pops up: the menu, or a combo's choices.
class Chooser : public Dialog {
 public:
  static std::optional<size_t> Ask(const std::string& title, std::vector<std::string> items,
                                   size_t current) {
    int width = static_cast<int>(title.size()) + 4;
    for (const std::string& item : items) width = std::max(width, static_cast<int>(item.size()));
    const int height = static_cast<int>(items.size());
    Chooser chooser({title, width + 2, height, {{LIST, ID_OK, "", {1, 0, width, height}}}});
    chooser.SetItems(ID_OK, std::move(items));
    chooser.SetChoice(ID_OK, current);
    if (chooser.Run() != ID_OK) return std::nullopt;
    return chooser.Choice(ID_OK);
  }

 private:
  using Dialog::Dialog;
};

std::string KeyHints(const Dialog& dialog) {
  const DialogTemplate& layout = dialog.Layout();
  if (dialog.Focus() == NO_ID) return " ";
  std::string hints = " Tab moves   Enter chooses";
  if (std::ranges::count(layout.controls, MULTIPLE_LIST, &Control::kind) > 0)
    hints += "   Space marks";
  if (layout.help_id != NO_ID) hints += "   F1 help";
  if (layout.browse_id != NO_ID) hints += "   F2 browse";
  if (!layout.menu.empty()) hints += "   F10 menu";
  if (layout.cancel_id != NO_ID) hints += "   Esc closes";
  return hints;
}

// The keys that the focused control does not use itself.
std::vector<int> HotKeys(const Dialog& dialog) {
  std::vector<int> keys = {NEWT_KEY_TAB, NEWT_KEY_UNTAB, NEWT_KEY_ENTER, NEWT_KEY_ESCAPE,
                           NEWT_KEY_F1,  NEWT_KEY_F2,    NEWT_KEY_F10,   CONTROL_C};
  const ControlKind focused = dialog.Focus() != NO_ID ? dialog.State(dialog.Focus()).kind : TEXT;
  if (focused != LIST && focused != MULTIPLE_LIST)
    keys.insert(keys.end(), {NEWT_KEY_UP, NEWT_KEY_DOWN});
  if (focused == EDIT) return keys;

  keys.insert(keys.end(), {SPACE, NEWT_KEY_LEFT, NEWT_KEY_RIGHT});
  for (const Control& control : dialog.Controls()) {
    if (const char letter = MnemonicOf(control.label)) keys.push_back(letter);
  }
  return keys;
}

// To the next control that takes it, counting from the one at `from`.
void MoveFocus(Dialog& dialog, const ControlState& from, int direction) {
  const std::vector<ControlState>& controls = dialog.Controls();
  const ptrdiff_t count = std::ssize(controls);
  for (ptrdiff_t step = 1; step <= count; ++step) {
    const ControlState& next =
        controls[(&from - controls.data() + count + step * direction) % count];
    if (next.TakesFocus() && dialog.UserFocuses(next.id)) return;
  }
}

void ShowMenu(Dialog& dialog) {
  const std::vector<MenuItem>& menu = dialog.Layout().menu;
  std::vector<std::string> labels;
  for (const MenuItem& item : menu) labels.push_back(WithoutMnemonic(item.label));
  if (labels.empty()) return;
  if (const auto chosen = Chooser::Ask("Menu", labels, 0)) dialog.UserPresses(menu[*chosen].id);
}

void Press(Dialog& dialog, const ControlState& control, int key) {
  if (control.kind == COMBO) {
    if (const auto chosen = Chooser::Ask("", control.items, control.cursor))
      dialog.UserChooses(control.id, *chosen);
  } else if (control.kind == MULTIPLE_LIST && key == SPACE) {
    dialog.UserMarks(control.id, control.cursor);
  } else {
    dialog.UserPresses(control.kind == EDIT ? dialog.Layout().default_id : control.id);
  }
}

// A text's letter leads to the control after it.
void PressMnemonic(Dialog& dialog, int letter) {
  for (const ControlState& control : dialog.Controls()) {
    if (!control.enabled || MnemonicOf(control.label) != letter) continue;
    if (control.kind == TEXT) return MoveFocus(dialog, control, 1);
    dialog.UserPresses(control.id);
    return;
  }
}

std::optional<int> PressedFromAnywhere(const DialogTemplate& layout, int key) {
  switch (key) {
    case NEWT_KEY_F1: return layout.help_id;
    case NEWT_KEY_F2: return layout.browse_id;
    case NEWT_KEY_ESCAPE: return layout.cancel_id;
    default: return std::nullopt;
  }
}

void HandleKey(Dialog& dialog, int key) {
  if (key == NEWT_KEY_F10) return ShowMenu(dialog);
  if (const auto id = PressedFromAnywhere(dialog.Layout(), key)) {
    dialog.UserPresses(*id);
    return;
  }
  if (dialog.Focus() == NO_ID) return;
  const ControlState& focused = dialog.State(dialog.Focus());
  switch (key) {
    case NEWT_KEY_TAB:
    case NEWT_KEY_DOWN:
    case NEWT_KEY_RIGHT: return MoveFocus(dialog, focused, 1);
    case NEWT_KEY_UNTAB:
    case NEWT_KEY_UP:
    case NEWT_KEY_LEFT: return MoveFocus(dialog, focused, -1);
    case NEWT_KEY_ENTER:
    case SPACE: return Press(dialog, focused, key);
    default: return PressMnemonic(dialog, key);
  }
}

class NewtTerminal : public Terminal {
 public:
  NewtTerminal() {
    newtSetColor(NEWT_COLORSET_LABEL, const_cast<char*>("black"), const_cast<char*>("lightgray"));
    newtSetColor(DIMMED_COLORS, const_cast<char*>("gray"), const_cast<char*>("lightgray"));
    newtCls();
  }
  ~NewtTerminal() override {
    if (!lost_) newtFinished();
  }

  void WatchSignals(SignalQueue& signals, std::function<void(Signal)> handler) override {
    signals_ = &signals;
    handler_ = std::move(handler);
  }

  void Open(const Dialog& dialog) override {
    if (IsLost()) return;
    const DialogTemplate& layout = dialog.Layout();
    const std::string title = ShownText(layout.title);
    newtCenteredWindow(layout.width, layout.height, title.empty() ? nullptr : title.c_str());
    newtPushHelpLine(KeyHints(dialog).c_str());
  }

  void Paint(const Dialog& dialog) override {
    if (lost_) return;
    newtDrawForm(TerminalForm(dialog).Form());
    newtRefresh();
  }

  void Close() override {
    if (lost_) return;
    newtPopHelpLine();
    newtPopWindow();
  }

  void Step(Dialog& dialog) override {
    if (IsLost()) return GiveUp();
    const newtExitStruct event = AwaitEvent(dialog);
    switch (event.reason) {
      case newtExitStruct::NEWT_EXIT_HOTKEY:
        return event.u.key == CONTROL_C ? handler_(Signal::TERMINATE)
                                        : HandleKey(dialog, event.u.key);
      case newtExitStruct::NEWT_EXIT_TIMER: return dialog.TimerExpires();
      case newtExitStruct::NEWT_EXIT_FDREADY: {
        // The system sends HUP when the terminal goes; one that comes otherwise is the user's.
        const Signal signal = signals_->Wait();
        return signal == Signal::HANG_UP && IsLost() ? GiveUp() : handler_(signal);
      }
      case newtExitStruct::NEWT_EXIT_ERROR: lost_ = true; return GiveUp();
      default: break;
    }
  }

  void Lend(const std::function<void()>& borrower) override {
    if (IsLost()) return borrower();
    newtSuspend();
    borrower();
    newtResume();
  }

 private:
  newtExitStruct AwaitEvent(Dialog& dialog) const {
    const TerminalForm form(dialog);
    for (const int key : HotKeys(dialog)) newtFormAddHotKey(form.Form(), key);
    // The library could watch the signals' descriptor, but every form that does so leaks.
    newtFormSetTimer(form.Form(), static_cast<int>(SIGNAL_INTERVAL.count()));
    const Milliseconds start = TickCount();
    const auto timer_expired = [&] {
      return dialog.Timer() > Milliseconds(0) && TickCount() - start >= dialog.Timer();
    };
    newtExitStruct event = {};
    do {
      newtFormRun(form.Form(), &event);
      if (event.reason == newtExitStruct::NEWT_EXIT_TIMER && SignalWaits()) {
        event.reason = newtExitStruct::NEWT_EXIT_FDREADY;
      }
    } while (event.reason == newtExitStruct::NEWT_EXIT_TIMER && !timer_expired());
    form.ReadBack(dialog);
    return event;
  }

  // Once the terminal has hung up, the library would spin for ever on reading it, so it is asked
  // nothing more. Dialogs then end at once, as without a terminal.
  bool IsLost() {
    pollfd terminal = {STDIN_FILENO, 0, 0};
    if (!lost_ && poll(&terminal, 1, 0) > 0) lost_ = (terminal.revents & (POLLHUP | POLLERR)) != 0;
    return lost_;
  }

  void GiveUp() {
    if (!std::exchange(gave_up_, true)) handler_(Signal::TERMINATE);
    Dialog::EndAll();
  }

  bool SignalWaits() const {
    if (signals_ == nullptr) return false;
    pollfd source = {signals_->Source().Number(), POLLIN, 0};
    return poll(&source, 1, 0) > 0;
  }

  bool lost_ = false;
  bool gave_up_ = false;
  SignalQueue* signals_ = nullptr;
  std::function<void(Signal)> handler_ = [](Signal) { Dialog::EndAll(); };
};

}  // namespace

std::unique_ptr<Terminal> Terminal::Attach() {
  const char* type = std::getenv("TERM");
  if (!isatty(STDOUT_FILENO) || tcgetpgrp(STDIN_FILENO) != getpgrp() || type == nullptr ||
      std::string_view(type) == "dumb") {
    return nullptr;
  }
  std::setlocale(LC_CTYPE, "");
  if (newtInit() != 0) return nullptr;
  return std::make_unique<NewtTerminal>();
}

}  // namespace kestrune::platform
