#include "platform/ui/dialog.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/system/ascii.h"

namespace kestrune::platform {
namespace {

UiBackEnd* back_end = nullptr;
std::vector<Dialog*> shown_dialogs;

}  // namespace

UiBackEnd::UiBackEnd() { back_end = this; }

UiBackEnd::~UiBackEnd() { back_end = nullptr; }

UiBackEnd* UiBackEnd::Current() { return back_end; }

std::string WithoutMnemonic(std::string label) {
  if (const size_t mark = label.find('&'); mark != std::string::npos) label.erase(mark, 1);
  return label;
}

char MnemonicOf(const std::string& label) {
  const size_t mark = label.find('&');
  return mark != std::string::npos ? LowerAscii(label[mark + 1]) : '\0';
}

Dialog::Dialog(DialogTemplate layout) : layout_(std::move(layout)) {
  for (const Control& control : layout_.controls) {
    controls_.push_back({control, WithoutMnemonic(control.label)});
  }
}

Dialog::~Dialog() { Hide(); }

int Dialog::Run() {
  abandoned_ = false;
  if (back_end == nullptr || std::ranges::any_of(shown_dialogs, &Dialog::abandoned_))
    return ID_CANCEL;
  result_.reset();
  Show();
  OnOpen();
  if (Focus() != NO_ID) OnFocus(Focus());
  while (!result_) back_end->Step(*this);
  Hide();
  return *result_;
}

void Dialog::Show() {
  if (back_end == nullptr) return;
  if (!std::exchange(shown_, true)) {
    shown_dialogs.push_back(this);
    back_end->Open(*this);
  }
  back_end->Paint(*this);
}

void Dialog::Hide() {
  if (!std::exchange(shown_, false)) return;
  std::erase(shown_dialogs, this);
  if (back_end != nullptr) back_end->Close();
}

void Dialog::EndAll() {
  for (Dialog* dialog : shown_dialogs) {
    dialog->End(ID_CANCEL);
    dialog->abandoned_ = true;
  }
}

const ControlState& Dialog::State(int id) const {
  const auto found = std::ranges::find(controls_, id, &ControlState::id);
  if (found == controls_.end()) throw std::out_of_range("no control " + std::to_string(id));
  return *found;
}

void Dialog::SetItems(int id, std::vector<std::string> items) {
  ControlState& list = Mutable(id);
  list.items = std::move(items);
  list.cursor = 0;
  list.marks.clear();
}

std::vector<size_t> Dialog::Selection(int id) const {
  const ControlState& list = State(id);
  if (list.marks.empty() && list.cursor < list.items.size()) return {list.cursor};
  return {list.marks.begin(), list.marks.end()};
}

int Dialog::Focus() const {
  const size_t start = focus_ == NO_ID ? 0 : &State(focus_) - controls_.data();
  for (size_t step = 0; step < controls_.size(); ++step) {
    const ControlState& control = controls_[(start + step) % controls_.size()];
    if (control.TakesFocus()) return control.id;
  }
  return NO_ID;
}

void Dialog::OnCommand(int id) {
  if (id == ID_OK || id == ID_CANCEL) End(id);
}

bool Dialog::UserPresses(int id) {
  const auto control = std::ranges::find(controls_, id, &ControlState::id);
  if (id == NO_ID || (control != controls_.end() && !control->enabled)) return false;
  if (control != controls_.end() && control->kind == ControlKind::CHECK_BOX) {
    control->checked = !control->checked;
  }
  OnCommand(id);
  return true;
}

bool Dialog::UserTypes(int id, std::string text) {
  if (!UserFocuses(id)) return false;
  SetText(id, std::move(text));
  return true;
}

bool Dialog::UserChooses(int id, size_t index) {
  if (index >= State(id).items.size() || !UserFocuses(id)) return false;
  SetChoice(id, index);
  if (State(id).kind == ControlKind::COMBO) OnCommand(id);
  return true;
}

bool Dialog::UserMarks(int id, size_t index) {
  if (!UserChooses(id, index)) return false;
  std::set<size_t>& marks = Mutable(id).marks;
  if (marks.erase(index) == 0) marks.insert(index);
  return true;
}

bool Dialog::UserFocuses(int id) {
  if (!State(id).TakesFocus()) return false;
  const bool moves = Focus() != id;
  focus_ = id;
  if (moves) OnFocus(id);
  return true;
}

}  // namespace kestrune::platform
