// Writes a document as a new infobase. This is the model for a program that uses kbx.h to write:
// log in, create, add levels and styles, write the records in order, commit.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "examples/kbxmake/document.h"

namespace kbxmake {

struct WriteOptions {
  std::filesystem::path path;
  std::string title;
  std::filesystem::path picture_folder;          // Where relative paths of pictures start.
  std::function<void(size_t records)> progress;  // Called after each record.
};

// Throws std::runtime_error, with the reason, when it fails.
void WriteInfobase(const Document& document, const WriteOptions& options);

}  // namespace kbxmake
