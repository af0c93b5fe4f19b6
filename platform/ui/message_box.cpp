#include "platform/ui/message_box.h"

#include <algorithm>

#include "platform/system/ascii.h"
#include "platform/system/process.h"
#include "platform/ui/dialog.h"
#include "platform/ui/shown_text.h"

namespace kestrune::platform {
namespace {

constexpr int MIN_TEXT_WIDTH = 24;
constexpr int MAX_TEXT_WIDTH = 70;
constexpr int MAX_TEXT_HEIGHT = 17;

}  // namespace

int ShowMessageBox(const std::string& caption, const std::string& text, MessageButtons buttons) {
  const bool asks = buttons == MessageButtons::OK_CANCEL;
  if (UiBackEnd::Current() == nullptr) {
    WriteDebugOutput(ShownText(caption + ": " + std::string(Trim(text))) + "\n");
    return asks ? ID_CANCEL : ID_OK;
  }

  const std::vector<std::string> lines = WrapText(Trim(text), MAX_TEXT_WIDTH);
  int width = std::clamp(static_cast<int>(caption.size()) + 2, MIN_TEXT_WIDTH, MAX_TEXT_WIDTH);
  for (const std::string& line : lines) width = std::max(width, static_cast<int>(line.size()));
  const bool scrolls = std::ssize(lines) > MAX_TEXT_HEIGHT;
  const int height = scrolls ? MAX_TEXT_HEIGHT : static_cast<int>(lines.size());

  DialogTemplate layout = {caption, width + 6, height + 3, {}};
  layout.controls = {
      {scrolls ? ControlKind::LIST : ControlKind::TEXT, ID_MESSAGE, "", {2, 1, width + 3, height}},
      {ControlKind::BUTTON, ID_OK, "&OK", {width / 2 - (asks ? 6 : 0), height + 2}}};
  if (asks) {
    layout.controls.push_back(
        {ControlKind::BUTTON, ID_CANCEL, "&Cancel", {width / 2 + 1, height + 2}});
  } else {
    layout.cancel_id = ID_OK;
  }

  Dialog box(std::move(layout));
  box.SetText(ID_MESSAGE, text);
  box.SetItems(ID_MESSAGE, lines);
  if (asks) box.SetFocus(ID_CANCEL);
  return box.Run();
}

}  // namespace kestrune::platform
