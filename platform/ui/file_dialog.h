#pragma once

#include <optional>
#include <string>

namespace kestrune::platform {

struct FileFilter {
  std::string name;
  std::string pattern;  // Such as "*.KBX"; letter case is ignored.
};

// The file dialog's controls, beside OK and Cancel.
constexpr int ID_FILE_NAME = 101;
constexpr int ID_FILE_LIST = 102;

// Lets the user pick or type a file name, starting in `folder`. The file need not exist, but its
// folder must. Answers its absolute path, or nothing when the user cancels.
std::optional<std::string> ChooseFile(const std::string& title, const FileFilter& filter,
                                      const std::string& folder);

}  // namespace kestrune::platform
