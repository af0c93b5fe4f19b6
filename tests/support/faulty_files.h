#pragma once

#include <map>
#include <optional>
#include <random>
#include <string>

#include "platform/system/file_calls.h"

namespace kestrune::test {

enum class Fault {
  FAIL_ONCE,   // That one operation fails.
  DISK_FULL,   // That one and every later one fail.
  CRASH,       // The process is killed; all that it wrote stays.
  POWER_CUT,   // The process is killed; all that it did not flush is lost.
  BROWNOUT,    // As POWER_CUT, but a random half of those changes has reached the disk.
  TORN_WRITE,  // The process is killed with the first half of a write done.
};

// While one exists, the change to a file numbered `at` (from 0) meets the fault. The faults that
// kill belong in a ChildProcess.
class FaultyFiles final : public platform::FileCalls {
 public:
  FaultyFiles(Fault fault, int at);
  ~FaultyFiles();

  // False when the work ended before operation `at`: every operation has had its turn.
  bool Struck() const { return count_ > at_; }
  // Kills the process now, losing all that it did not flush. Needs POWER_CUT or BROWNOUT.
  [[noreturn]] void CutPower();

  bool Allow(const platform::FileOperation& operation) override;

 private:
  // What the disk holds of a file that has been changed.
  struct OnDisk {
    bool listed;  // In its folder.
    std::string contents;
  };

  bool LosesPower() const { return fault_ == Fault::POWER_CUT || fault_ == Fault::BROWNOUT; }
  void KeepByChance(const platform::FileOperation& operation, OnDisk& file);
  void TrackDisk(const platform::FileOperation& operation);

  Fault fault_;
  int at_;
  int count_ = 0;
  std::mt19937 random_{static_cast<uint32_t>(at_)};
  std::map<std::string, OnDisk> disk_;
  platform::FileCalls* previous_;
};

// While one exists, every read of a file fails as on a disk that cannot be read.
class FailingReads final : public platform::FileCalls {
 public:
  FailingReads() : previous_(platform::ReplaceFileCalls(this)) {}
  ~FailingReads() { platform::ReplaceFileCalls(previous_); }

  bool Allow(const platform::FileOperation& operation) override {
    return platform::FileOperation::Changes(operation.kind);
  }

 private:
  platform::FileCalls* previous_;
};

}  // namespace kestrune::test
