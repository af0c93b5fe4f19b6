/*
 * Stands in for the file calls and counts the operations that change files, until the one numbered
 * `at` meets the chosen fault. For faults that lose power, TrackDisk keeps a model of what has
 * reached the disk, and CutPower puts the files in that state before the process dies.
 */
#include "tests/support/faulty_files.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/system/file.h"
#include "tests/support/temp_folder.h"

namespace kestrune::test {
namespace {

namespace fs = std::filesystem;
using Kind = platform::FileOperation::Kind;

[[noreturn]] void Die() {
  std::raise(SIGKILL);
  std::abort();
}

void WriteFirstHalf(const platform::FileOperation& write) {
  // Opening for input as well keeps the rest of the file from being truncated.
  std::fstream file(write.path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(write.offset));
  file << AsText(write.data.first(write.data.size() / 2));
}

}  // namespace

FaultyFiles::FaultyFiles(Fault fault, int at)
    : fault_(fault), at_(at), previous_(platform::ReplaceFileCalls(this)) {}

FaultyFiles::~FaultyFiles() { platform::ReplaceFileCalls(previous_); }

bool FaultyFiles::Allow(const platform::FileOperation& operation) {
  if (!platform::FileOperation::Changes(operation.kind)) return true;
  const int number = count_++;
  if (number < at_) {
    if (LosesPower()) TrackDisk(operation);
    return true;
  }
  switch (fault_) {
    // Only operation `at_` fails, and later ones pass again.
    case Fault::FAIL_ONCE: return number > at_;
    case Fault::DISK_FULL: return false;
    case Fault::CRASH: break;
    case Fault::POWER_CUT:
    // CutPower does not return, so this never runs on into the torn write.
    case Fault::BROWNOUT: CutPower();
    case Fault::TORN_WRITE:
      if (operation.kind == Kind::WRITE) WriteFirstHalf(operation);
      break;
  }
  Die();
}

void FaultyFiles::TrackDisk(const platform::FileOperation& operation) {
  const std::string& path = operation.path;
  if (operation.kind == Kind::FLUSH_FOLDER) {
    for (auto& [name, file] : disk_) {
      if (fs::path(name).parent_path() != fs::path(path).parent_path()) continue;
      // A folder flush settles which names exist, but not what the files contain.
      file.listed = platform::FileExists(name);
      if (!file.listed) file.contents.clear();
    }
    return;
  }
  if (!disk_.contains(path)) {
    // Allow runs before the operation, so this is the file's state before its first tracked
    // change, and it counts as already on disk.
    const auto contents = platform::ReadWholeFile(path);
    disk_[path] = {contents.has_value(), contents.value_or("")};
  }
  // Flushing a file does not list it: a new file whose folder is not flushed can still vanish.
  if (operation.kind == Kind::FLUSH) disk_[path].contents = ReadFile(path);
  if (fault_ == Fault::BROWNOUT && random_() % 2 == 0) KeepByChance(operation, disk_[path]);
}

void FaultyFiles::KeepByChance(const platform::FileOperation& operation, OnDisk& file) {
  if (operation.kind == Kind::CREATE) file.listed = true;
  if (operation.kind == Kind::REMOVE) file = {false, ""};
  if (operation.kind == Kind::RESIZE) file.contents.resize(operation.offset);
  if (operation.kind == Kind::WRITE) {
    // A write past the end fills the gap with zeros: 4 bytes at offset 10 of a 6-byte file make it
    // 14 long.
    file.contents.resize(std::max(file.contents.size(), operation.offset + operation.data.size()));
    file.contents.replace(operation.offset, operation.data.size(), AsText(operation.data));
  }
}

void FaultyFiles::CutPower() {
  for (const auto& [path, file] : disk_) {
    if (file.listed) {
      WriteFile(path, file.contents);
    } else {
      fs::remove(path);
    }
  }
  Die();
}

}  // namespace kestrune::test
