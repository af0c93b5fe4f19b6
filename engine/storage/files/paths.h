// Building the names of an infobase's companion files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune::engine {

enum PathFlag : uint16_t {
  PATH_HAS_WILDCARD = 1,
  PATH_HAS_EXTENSION = 2,
  PATH_HAS_NAME = 4,
  PATH_HAS_FOLDER = 8,
};

// "/data/book.kbx" is the folder "/data/", the name "book" and the extension ".kbx".
struct PathParts {
  std::string Path() const { return folder + FileName(); }
  std::string FileName() const { return name + extension; }
  uint16_t Flags() const;

  std::string folder;
  std::string name;
  std::string extension;
};

PathParts SplitPath(std::string_view path);

// `path`, with each part that it lacks taken from `default_path`.
std::string MergePath(std::string_view path, std::string_view default_path);

// Cuts the name to 8 characters and the extension to 3, and puts '_' for each character that a
// short name may not hold. One of the engine's path functions; companion files no longer take
// their names from it, since two infobases whose names begin alike would share them.
std::string MakeShortFileName(std::string_view path);

}  // namespace kestrune::engine
