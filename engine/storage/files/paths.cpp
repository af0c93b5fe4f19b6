/*
 * Cuts a path into folder, name and extension, fills empty parts from a second path or shortens
 * the name and extension, and joins the three again by plain concatenation.
 */
#include "engine/storage/files/paths.h"

namespace kestrune::engine {
namespace {

constexpr size_t SHORT_NAME_LENGTH = 8;
constexpr size_t SHORT_EXTENSION_LENGTH = 3;

std::string Shorten(std::string_view text, size_t length) {
  constexpr std::string_view FORBIDDEN = ";=+/\\*?[<|>]\",.";
  std::string safe(text.substr(0, length));
  for (char& c : safe) {
    // The cast keeps bytes from 0x80 up, which are negative where char is signed, from passing as
    // control characters.
    if (static_cast<uint8_t>(c) <= ' ' || FORBIDDEN.find(c) != FORBIDDEN.npos) c = '_';
  }
  return safe;
}

}  // namespace

uint16_t PathParts::Flags() const {
  return (Path().find_first_of("*?") != std::string::npos ? PATH_HAS_WILDCARD : 0) |
         (extension.empty() ? 0 : PATH_HAS_EXTENSION) | (name.empty() ? 0 : PATH_HAS_NAME) |
         (folder.empty() ? 0 : PATH_HAS_FOLDER);
}

// The folder keeps its slash and the extension its dot. Only the last dot of the file name counts:
// "a.b.c" gives "a.b" and ".c".
PathParts SplitPath(std::string_view path) {
  const size_t slash = path.rfind('/');
  const size_t name_start = slash == path.npos ? 0 : slash + 1;
  const std::string_view file_name = path.substr(name_start);
  const std::string_view name = file_name.substr(0, file_name.rfind('.'));
  return {std::string(path.substr(0, name_start)), std::string(name),
          std::string(file_name.substr(name.size()))};
}

std::string MergePath(std::string_view path, std::string_view default_path) {
  PathParts parts = SplitPath(path);
  const PathParts defaults = SplitPath(default_path);
  for (const auto part : {&PathParts::folder, &PathParts::name, &PathParts::extension}) {
    if ((parts.*part).empty()) parts.*part = defaults.*part;
  }
  return parts.Path();
}

std::string MakeShortFileName(std::string_view path) {
  PathParts parts = SplitPath(path);
  parts.name = Shorten(parts.name, SHORT_NAME_LENGTH);
  if (!parts.extension.empty()) {
    // The dot is taken off first, since Shorten would turn it into '_' and count it among the
    // three characters.
    parts.extension = "." + Shorten(parts.extension.substr(1), SHORT_EXTENSION_LENGTH);
  }
  return parts.Path();
}

}  // namespace kestrune::engine
