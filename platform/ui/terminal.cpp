#include "platform/ui/terminal.h"

#include <poll.h>
#include <slang.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <deque>
#include <utility>

#include "platform/ui/shown_text.h"
#include "platform/ui/terminal_form.h"

// The terminal library empties the keyboard's buffer each time that it opens a window, and with it
// what was typed ahead of the screen: over a slow line, the keys that were meant for that window.
// This definition takes the place of the library's, which it calls by name.
extern "C" [[gnu::visibility("default")]] void newtFlushInput() {}

// The library's own reading of one key, which its header does not declare.
extern "C" int newtGetKey();

namespace kestrune::platform {
namespace {

using enum ControlKind;

constexpr int CONTROL_C = 3;
constexpr int SPACE = ' ';
// Signals, and the terminal's size, are looked at this often while a dialog waits.
constexpr Milliseconds SIGNAL_INTERVAL{200};

// The largest dialog, 76 by 20, in its frame, and the line of keys below.
constexpr int MIN_COLUMNS = 80;
constexpr int MIN_ROWS = 24;

struct ScreenSize {
  int columns = 0;
  int rows = 0;

  bool operator==(const ScreenSize&) const = default;
  bool HoldsDialogs() const { return columns >= MIN_COLUMNS && rows >= MIN_ROWS; }
};

ScreenSize SizeNow() {
  winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {MIN_COLUMNS, MIN_ROWS};
  return {size.ws_col, size.ws_row};
}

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
  if (layout.browse_id != NO_ID && dialog.IsEnabled(layout.browse_id)) hints += "   F2 browse";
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
  if (focused == COMBO) {
    for (const std::string& item : dialog.State(dialog.Focus()).items) {
      if (item.empty()) continue;
      keys.insert(keys.end(), {std::tolower(item[0]), std::toupper(item[0])});
    }
    return keys;
  }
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

// Enter in an edit or on a check box presses the default button, as it does in a list.
void Press(Dialog& dialog, const ControlState& control, int key) {
  const bool presses_default = control.kind == EDIT || (control.kind == CHECK_BOX && key != SPACE);
  if (control.kind == COMBO) {
    if (const auto chosen = Chooser::Ask("", control.items, control.cursor))
      dialog.UserChooses(control.id, *chosen);
  } else if (control.kind == MULTIPLE_LIST && key == SPACE) {
    dialog.UserMarks(control.id, control.cursor);
  } else {
    dialog.UserPresses(presses_default ? dialog.Layout().default_id : control.id);
  }
}

// On a combo a letter chooses the next item that begins with it, as "c" does "Custom".
void ChooseByLetter(Dialog& dialog, const ControlState& combo, int letter) {
  const size_t count = combo.items.size();
  for (size_t step = 1; step <= count; ++step) {
    const size_t index = (combo.cursor + step) % count;
    const std::string& item = combo.items[index];
    if (!item.empty() && std::tolower(item[0]) == std::tolower(letter)) {
      dialog.UserChooses(combo.id, index);
      return;
    }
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
    default:
      return focused.kind == COMBO ? ChooseByLetter(dialog, focused, key)
                                   : PressMnemonic(dialog, key);
  }
}

// A key that the library took from the keyboard while it looked for the end of another, such as
// the letter typed right after Escape. The library would not look at it until the next key came;
// it goes where the form would have sent it.
void HandleTypedAhead(Dialog& dialog, int key) {
  if (std::ranges::count(HotKeys(dialog), key) > 0) return HandleKey(dialog, key);
  if (dialog.Focus() == NO_ID) return;
  const ControlState& focused = dialog.State(dialog.Focus());
  if (focused.kind == EDIT && key >= SPACE && key < 0x100) {
    dialog.UserTypes(focused.id, focused.text + static_cast<char>(key));
  } else if (focused.kind == EDIT && key == NEWT_KEY_BKSPC && !focused.text.empty()) {
    dialog.UserTypes(focused.id, focused.text.substr(0, focused.text.size() - 1));
  } else if ((focused.kind == LIST || focused.kind == MULTIPLE_LIST) &&
             (key == NEWT_KEY_UP || key == NEWT_KEY_DOWN)) {
    const size_t last = focused.items.empty() ? 0 : focused.items.size() - 1;
    dialog.UserChooses(focused.id, key == NEWT_KEY_UP
                                       ? (focused.cursor > 0 ? focused.cursor - 1 : 0)
                                       : std::min(focused.cursor + 1, last));
  }
}

void ShowTooSmall(ScreenSize size) {
  newtCls();
  const std::string text = "This terminal has " + std::to_string(size.columns) + " columns and " +
                           std::to_string(size.rows) + " lines. The program needs " +
                           std::to_string(MIN_COLUMNS) + " by " + std::to_string(MIN_ROWS) +
                           ": make it larger to go on.";
  int row = 0;
  for (const std::string& line : WrapText(text, std::max(size.columns - 1, 1))) {
    newtDrawRootText(0, row++, line.c_str());
  }
  newtRefresh();
}

class NewtTerminal : public Terminal {
 public:
  NewtTerminal() {
    newtSetColor(NEWT_COLORSET_LABEL, const_cast<char*>("black"), const_cast<char*>("lightgray"));
    newtSetColor(DIMMED_COLORS, const_cast<char*>("gray"), const_cast<char*>("lightgray"));
    // Underlined, in the colours of the widget under it.
    newtSetColor(MNEMONIC_COLORS, const_cast<char*>("black"), const_cast<char*>("lightgray"));
    newtSetColor(CHECK_BOX_MNEMONIC_COLORS, const_cast<char*>("lightgray"),
                 const_cast<char*>("blue"));
    for (const int colors : {MNEMONIC_COLORS, CHECK_BOX_MNEMONIC_COLORS}) {
      SLtt_add_color_attribute(colors, SLTT_ULINE_MASK);
    }
    newtCls();
  }
  ~NewtTerminal() override {
    if (!lost_) newtFinished();
  }

  void WatchSignals(SignalQueue& signals, std::function<void(Signal)> handler) override {
    signals_ = &signals;
    handler_ = std::move(handler);
  }

  // While the terminal is too small for them, the dialogs have no windows, and the keys wait.
  void Open(const Dialog& dialog) override {
    shown_.push_back(&dialog);
    if (IsLost()) return;
    if (size_.HoldsDialogs()) return OpenWindow(dialog);
    if (shown_.size() == 1) ShowTooSmall(size_);
  }

  void Paint(const Dialog& dialog) override {
    if (lost_ || !size_.HoldsDialogs()) return;
    if (&dialog == shown_.back()) ShowKeyHints(dialog);
    newtDrawForm(TerminalForm(dialog).Form());
    newtRefresh();
  }

  void Close() override {
    shown_.pop_back();
    if (lost_ || !size_.HoldsDialogs()) return;
    newtPopHelpLine();
    newtPopWindow();
  }

  void Step(Dialog& dialog) override {
    if (IsLost()) return GiveUp();
    if (SizeNow() != size_) Relayout();
    if (!size_.HoldsDialogs()) return AwaitRoom();
    if (!typed_ahead_.empty()) {
      const int key = typed_ahead_.front();
      typed_ahead_.pop_front();
      return key == CONTROL_C ? handler_(Signal::TERMINATE) : HandleTypedAhead(dialog, key);
    }
    const auto [event, timer_expired] = AwaitEvent(dialog);
    switch (event.reason) {
      case newtExitStruct::NEWT_EXIT_HOTKEY:
        return event.u.key == CONTROL_C ? handler_(Signal::TERMINATE)
                                        : HandleKey(dialog, event.u.key);
      case newtExitStruct::NEWT_EXIT_TIMER:
        if (timer_expired) dialog.TimerExpires();
        return;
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
  struct Event {
    newtExitStruct event;
    bool timer_expired;
  };

  // Until a key, a signal, the dialog's timer or a new size of the terminal.
  Event AwaitEvent(Dialog& dialog) {
    const TerminalForm form(dialog);
    for (const int key : HotKeys(dialog)) newtFormAddHotKey(form.Form(), key);
    // The library could watch the signals' descriptor, but every form that does so leaks.
    newtFormSetTimer(form.Form(), static_cast<int>(SIGNAL_INTERVAL.count()));
    ShowKeyHints(dialog);
    const Milliseconds start = TickCount();
    const auto timer_expired = [&] {
      return dialog.Timer() > Milliseconds(0) && TickCount() - start >= dialog.Timer();
    };
    newtExitStruct event = {};
    do {
      newtFormRun(form.Form(), &event);
      if (event.reason == newtExitStruct::NEWT_EXIT_TIMER && SignalWaits(0)) {
        event.reason = newtExitStruct::NEWT_EXIT_FDREADY;
      }
    } while (event.reason == newtExitStruct::NEWT_EXIT_TIMER && !timer_expired() &&
             SizeNow() == size_);
    form.ReadBack(dialog);
    while (SLang_Input_Buffer_Len > 0) typed_ahead_.push_back(newtGetKey());
    return {event, timer_expired()};
  }

  // Without reading the keyboard, so that what is typed meanwhile reaches the dialogs later.
  void AwaitRoom() {
    if (SignalWaits(static_cast<int>(SIGNAL_INTERVAL.count()))) handler_(signals_->Wait());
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

  bool SignalWaits(int timeout) const {
    if (signals_ == nullptr) {
      poll(nullptr, 0, timeout);
      return false;
    }
    pollfd source = {signals_->Source().Number(), POLLIN, 0};
    return poll(&source, 1, timeout) > 0;
  }

  void OpenWindow(const Dialog& dialog) {
    const DialogTemplate& layout = dialog.Layout();
    const std::string title = ShownText(layout.title);
    newtCenteredWindow(layout.width, layout.height, title.empty() ? nullptr : title.c_str());
    newtPushHelpLine(KeyHints(dialog).c_str());
  }

  // The keys that work change with the focus.
  void ShowKeyHints(const Dialog& dialog) {
    newtPopHelpLine();
    newtPushHelpLine(KeyHints(dialog).c_str());
  }

  // Draws every dialog anew, centred on the terminal as it is now.
  void Relayout() {
    if (size_.HoldsDialogs()) {
      for (size_t i = 0; i < shown_.size(); ++i) {
        newtPopHelpLine();
        newtPopWindowNoRefresh();
      }
    }
    size_ = SizeNow();
    SLtt_get_screen_size();
    SLsmg_reinit_smg();
    newtCls();
    if (!size_.HoldsDialogs()) return ShowTooSmall(size_);
    for (const Dialog* dialog : shown_) {
      OpenWindow(*dialog);
      newtDrawForm(TerminalForm(*dialog).Form());
    }
    newtRefresh();
  }

  ScreenSize size_ = SizeNow();
  std::vector<const Dialog*> shown_;  // In the order that they opened.
  std::deque<int> typed_ahead_;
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
