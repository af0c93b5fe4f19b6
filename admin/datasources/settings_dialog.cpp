#include "admin/datasources/settings_dialog.h"

#include <algorithm>
#include <filesystem>

#include "admin/datasources/help.h"
#include "platform/system/code_page.h"
#include "platform/ui/message_box.h"

namespace kestrune::admin {
namespace {

using namespace platform;
using enum ControlKind;

// The gateway reads no more of a value.
constexpr size_t MAX_TEXT_LENGTH = 255;

DialogTemplate WithButtons(DialogTemplate layout) {
  const int column = layout.width / 2 - 13;
  const int row = layout.height - 1;
  layout.controls.insert(layout.controls.end(),
                         {{BUTTON, layout.default_id, "&OK", {column, row}},
                          {BUTTON, ID_CANCEL, "&Cancel", {column + 7, row}},
                          {BUTTON, SettingsDialog::HELP, "&Help", {column + 18, row}}});
  layout.help_id = SettingsDialog::HELP;
  layout.browse_id = SettingsDialog::BROWSE;
  return layout;
}

}  // namespace

std::optional<std::string> FileBrowser::Choose(const FileFilter& filter, FileChoice choice) {
  const auto file = ChooseFile("Select Data Source", filter, folder_, choice);
  if (file) folder_ = std::filesystem::path(*file).parent_path();
  return file;
}

SettingsDialog::SettingsDialog(DialogTemplate layout, std::string help_topic)
    : Dialog(WithButtons(std::move(layout))), help_topic_(std::move(help_topic)) {}

int32_t SettingsDialog::Count(int id) const { return std::max(LeadingNumber(Text(id)), 0); }

// What the terminal typed is UTF-8; a text that was only shown has the file's own bytes.
std::string SettingsDialog::CodePageText(int id) const {
  const std::string& text = Text(id);
  const bool ascii = std::ranges::all_of(text, [](unsigned char c) { return c < 0x80; });
  return ascii || !IsUtf8(text) ? text : FromUtf8(text);
}

void SettingsDialog::OnCommand(int id) {
  if (id == ID_CANCEL) return End(ID_CANCEL);
  if (id == HELP) return OpenHelpTopic(help_topic_);
  if (id == BROWSE) return Browse();
  if (id != Layout().default_id) return OnChange(id);
  if (TextsFit() && Store()) End(ID_OK);
}

bool SettingsDialog::TextsFit() {
  const auto too_long = std::ranges::find_if(Controls(), [](const ControlState& control) {
    return control.kind == EDIT && control.enabled && control.text.size() > MAX_TEXT_LENGTH;
  });
  if (too_long == Controls().end()) return true;
  ShowMessageBox(Layout().title, "A text may have at most 255 characters.");
  UserFocuses(too_long->id);
  return false;
}

}  // namespace kestrune::admin
