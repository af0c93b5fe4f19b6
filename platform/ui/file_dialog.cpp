#include "platform/ui/file_dialog.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>

#include "platform/system/file.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"

namespace kestrune::platform {
namespace {

namespace fs = std::filesystem;
using enum ControlKind;

constexpr int ID_FOLDER = 103;
constexpr size_t FOLDER_WIDTH = 58;

// The parent, the folders, then the files that match; no hidden ones.
std::vector<std::string> ListFolder(const fs::path& folder, const std::string& pattern) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename();
    if (name.starts_with('.')) continue;
    if (FolderExists(entry->path())) {
      names.push_back(name + "/");
    } else if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) {
      names.push_back(name);
    }
  }
  std::ranges::sort(names, {},
                    [](const std::string& name) { return std::pair(!name.ends_with('/'), name); });
  names.insert(names.begin(), "../");
  return names;
}

class FileDialog : public Dialog {
 public:
  FileDialog(const std::string& title, const FileFilter& filter, const std::string& folder,
             FileChoice choice)
      : Dialog({title,
                72,
                16,
                {{TEXT, NO_ID, "Folder:", {2, 1}},
                 {TEXT, ID_FOLDER, "", {13, 1, FOLDER_WIDTH}},
                 {TEXT, NO_ID, "File Name:", {2, 2}},
                 {EDIT, ID_FILE_NAME, "", {13, 2, 57}},
                 {TEXT, NO_ID, filter.name + " (" + filter.pattern + "):", {2, 4}},
                 {LIST, ID_FILE_LIST, "", {2, 5, 68, 9}},
                 {BUTTON, ID_OK, "&OK", {27, 15}},
                 {BUTTON, ID_CANCEL, "&Cancel", {35, 15}}}}),
        pattern_(filter.pattern),
        choice_(choice) {
    std::error_code ignored;
    Enter(fs::absolute(FolderExists(folder) ? folder : ".", ignored));
  }

  const std::string& Chosen() const { return chosen_; }

 private:
  void OnCommand(int id) override {
    if (id == ID_CANCEL) return End(id);
    const bool typed = id == ID_OK && !Text(ID_FILE_NAME).empty();
    Take(typed ? Text(ID_FILE_NAME) : State(ID_FILE_LIST).items[Choice(ID_FILE_LIST)]);
  }

  void Take(const std::string& name) {
    const fs::path path = (folder_ / name).lexically_normal();
    if (FolderExists(path)) return Enter(path);
    if (!FolderExists(path.parent_path())) {
      ShowMessageBox(Layout().title, path.parent_path().string() + "\nThis folder does not exist.");
      return;
    }
    if (choice_ == MUST_EXIST && !FileExists(path)) {
      ShowMessageBox(Layout().title, path.string() + "\nThis file does not exist.");
      return;
    }
    chosen_ = path;
    End(ID_OK);
  }

  void Enter(const fs::path& folder) {
    folder_ = folder.lexically_normal();
    std::string shown = folder_;
    if (shown.size() > FOLDER_WIDTH) shown.replace(0, shown.size() - FOLDER_WIDTH + 3, "...");
    SetText(ID_FOLDER, shown);
    SetText(ID_FILE_NAME, "");
    SetItems(ID_FILE_LIST, ListFolder(folder_, pattern_));
  }

  std::string pattern_;
  FileChoice choice_;
  fs::path folder_;
  std::string chosen_;
};

}  // namespace

std::optional<std::string> ChooseFile(const std::string& title, const FileFilter& filter,
                                      const std::string& folder, FileChoice choice) {
  FileDialog dialog(title, filter, folder, choice);
  if (dialog.Run() != ID_OK) return std::nullopt;
  return dialog.Chosen();
}

}  // namespace kestrune::platform
