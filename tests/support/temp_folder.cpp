/*
 * Gives tests folders with unique names that vanish at the end of their scope, and turns failed
 * file reads and writes into exceptions.
 */
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/system/file.h"

namespace kestrune::test {

TempFolder::TempFolder() : path_(std::filesystem::temp_directory_path() / "kestrune-XXXXXX") {
  // mkdtemp overwrites the X's in place, so path_ then names the new folder.
  if (mkdtemp(path_.data()) == nullptr) throw std::runtime_error("cannot make " + path_);
}

TempFolder::~TempFolder() {
  // With an error code remove_all reports instead of throwing, which would end the program here.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
  auto contents = platform::ReadWholeFile(path);
  if (!contents) throw std::runtime_error("cannot read " + path);
  return std::move(*contents);
}

void WriteFile(const std::string& path, std::string_view contents) {
  // The flush makes a failed write show in this check, not unnoticed at closing.
  if (!(std::ofstream(path, std::ios::binary) << contents << std::flush)) {
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace kestrune::test
