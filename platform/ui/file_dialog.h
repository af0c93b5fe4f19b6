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

// Whether the file chosen may be one that is yet to come. Its folder must exist either way.
enum FileChoice { MAY_BE_NEW, MUST_EXIST };

// Lets the user pick or type a file name, starting in `folder`. Answers its absolute path, or
// nothing when the user cancels.
std::optional<std::string> ChooseFile(const std::string& title, const FileFilter& filter,
                                      const std::string& folder, FileChoice choice = MAY_BE_NEW);

}  // namespace kestrune::platform
