// Writes a document as a new infobase. This is the model for a program that uses kbx.h to write:
// log in, create, add levels, styles and objects, write the records in order, commit.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>

#include "document.h"

namespace kbxmake {

// Called after each record.
using ProgressReport = std::function<void(size_t records)>;

// Throws std::runtime_error, with the reason, when it fails.
void WriteInfobase(const Document& document, const std::filesystem::path& path,
                   const ProgressReport& progress);

}  // namespace kbxmake
