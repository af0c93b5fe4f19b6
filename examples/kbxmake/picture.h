// The pictures that a page can show, checked before they are stored.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kbxmake {

struct Picture {
  bool is_bitmap;    // Otherwise a metafile.
  std::string file;  // All of its bytes, stored as they are.
};

// Names the picture, and says what is wrong with it.
class BadPicture : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a bitmap, with or without its file header, or a metafile, with or without its placeable
// header, and makes sure that all of it is there. Throws BadPicture when it can't be read.
Picture ReadPicture(const std::filesystem::path& path);

}  // namespace kbxmake
