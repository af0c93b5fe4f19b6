/*
 * Tries a work again and again from the same files, each time in a child process that meets one
 * mishap at one numbered file operation, and compares descriptions of what is left. A Trial first
 * runs the work undisturbed, to learn its two states and the number of its operations. An attempt
 * then restores the home, runs the writer, lets a new engine describe the files, and repeats the
 * work if it was undone. Recoveries are tested the same way, with describing as the work, since
 * the first to open the files after a kill has to clear them up.
 */
#include "tests/stress/crashes/interruptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

#include "engine/manager/entry/dispatch.h"
#include "platform/system/home.h"
#include "tests/stress/support/run_length.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_clock.h"
#include "tests/support/faulty_files.h"

namespace kestrune::test {

using namespace protocol;
namespace {

namespace fs = std::filesystem;

constexpr int SHORT_RUN_SAMPLES = 3;

struct Mishap {
  const char* name;
  Fault fault;
  bool retried = false;  // Room is made on the disk, and the failed request is sent again.
};

// The kill must stay first, because KillAt takes MISHAPS[0].
constexpr Mishap MISHAPS[] = {{"killed", Fault::CRASH},
                              {"torn write", Fault::TORN_WRITE},
                              {"power cut", Fault::POWER_CUT},
                              {"brownout", Fault::BROWNOUT},
                              {"one failure", Fault::FAIL_ONCE},
                              {"full disk", Fault::DISK_FULL},
                              {"one failure, retried", Fault::FAIL_ONCE, true},
                              {"full disk, retried", Fault::DISK_FULL, true}};

// The files of the home, as they are at one moment.
class Snapshot {
 public:
  Snapshot() {
    for (const auto& file : fs::directory_iterator(platform::InHome(""))) {
      files_[file.path()] = ReadFile(file.path());
    }
  }

  void Restore() const {
    // Files that an attempt added would otherwise stay beside the restored ones.
    EmptyHome();
    for (const auto& [path, contents] : files_) WriteFile(path, contents);
  }

 private:
  std::map<std::string, std::string> files_;
};

class OperationCounter : platform::FileCalls {
 public:
  OperationCounter() { platform::ReplaceFileCalls(this); }
  // The counter is about to go, so the file calls must not keep a pointer to it.
  ~OperationCounter() { platform::ReplaceFileCalls(nullptr); }

  int count = 0;

 private:
  bool Allow(const platform::FileOperation& operation) override {
    count += platform::FileOperation::Changes(operation.kind);
    return true;
  }
};

// These live in the writer's process.
std::optional<FaultyFiles> faults;
bool retries = false;

int16_t ServeWriter(MethodBlock* block) {
  // A close is not repeated: its handle is gone even when it fails.
  const bool is_close = block->code == FE_CLOSE_RECORD || block->code == FE_CLOSE_RESOURCE ||
                        block->code == FE_CLOSE_VIREZUDU;
  const int16_t result = engine::ServeRequest(block);
  // Only a failure after the fault has struck earns a second try; an error of any other origin is
  // returned as it is.
  if (result == FE_OK || is_close || !retries || !faults || !faults->Struck()) return result;
  // The second try meets no more faults, and with `faults` empty no later request is repeated
  // either.
  faults.reset();
  return engine::ServeRequest(block);
}

// Answers whether the work was reported done.
bool RunWriter(const Work& work, const Mishap& mishap, int at) {
  const bool loses_power = mishap.fault == Fault::POWER_CUT || mishap.fault == Fault::BROWNOUT;
  const bool survives = mishap.fault == Fault::FAIL_ONCE || mishap.fault == Fault::DISK_FULL;
  const TempFolder litter;
  ChildProcess writer([&](Peer& parent) {
    setenv("TMPDIR", litter.Path().c_str(), 1);
    retries = mishap.retried;
    faults.emplace(mishap.fault, at);
    try {
      work.run(TestEngine(ServeWriter), [&] { parent.Signal(); });
    } catch (const std::runtime_error&) {
      // Where the process lives on, a failed request is an expected end of the work, and the
      // parent learns of it by the missing signal. With the other mishaps an exception is an error
      // in itself.
      if (!survives) throw;
    }
    // Also reached when the work got through, so that even a commit reported done has to outlast
    // the power cut.
    if (loses_power) faults->CutPower();
  });
  const bool done = writer.Await();
  const int status = writer.Wait();
  EXPECT_TRUE(status == 0 || (status == ChildProcess::KILLED && !survives)) << status;
  return done;
}

std::string Describe(const Work& work) {
  try {
    return work.describe(TestEngine());
  } catch (const std::runtime_error& error) {
    // The message serves as the description, so that files which cannot be read differ from both
    // states and the reason is printed.
    return error.what();
  }
}

// Answers the number of its file operations.
int RunUndisturbed(const Work& work) {
  const OperationCounter operations;
  // The engine is a temporary that is gone at the end of this statement, so the count includes
  // what it does on closing.
  work.run(TestEngine(), [] {});
  return operations.count;
}

// A work with the two states that it may leave.
class Trial {
 public:
  // The snapshot in start_ is taken before this body runs. Describing opens the files and may
  // change them, so they are put back before the run that is counted.
  explicit Trial(const Work& work) : work_(work) {
    before_ = Describe(work);
    start_.Restore();
    operations_ = RunUndisturbed(work);
    after_ = Describe(work);
  }

  void InterruptEverywhere() const {
    // Every mishap takes another sample. The last attempt strikes after the last operation.
    const int step = IsLongRun() ? 1 : operations_ / SHORT_RUN_SAMPLES + 1;
    // With 100 operations a short run steps by 34: the first mishap strikes at 100, 66 and 32, the
    // second at 96, 62 and 28, the last at 71, 37 and 3. In a long run the step is 1 and the shift
    // rounds to 0, so each mishap strikes everywhere from 100 down to 0.
    int turn = 0;
    for (const Mishap& mishap : MISHAPS) {
      int attempts = 0;
      int completed = 0;
      for (int at = operations_ - step * turn++ / std::ssize(MISHAPS); at >= 0; at -= step) {
        SCOPED_TRACE(std::string(mishap.name) + " at operation " + std::to_string(at));
        ++attempts;
        completed += Interrupt(mishap, at);
        if (testing::Test::HasFailure()) return;
      }
      std::cout << mishap.name << ": " << attempts << " attempts over " << operations_
                << " operations, " << completed << " left the state after\n";
    }
  }

  // Leaves the files just as the kill did. Describing them here would already clear them up.
  void KillAt(int at) const {
    start_.Restore();
    RunWriter(work_, MISHAPS[0], at);
  }

  // The first operation at which a kill no longer undoes the work.
  int CommitPoint() const {
    // A kill at `undone` loses the work and one at `kept` does not; the two ends are taken for
    // granted. With 10 operations and the commit at 4, the kills fall at 5, 2, 3 and 4.
    int undone = 0;
    int kept = operations_;
    while (kept - undone > 1) {
      const int middle = (undone + kept) / 2;
      KillAt(middle);
      (Describe(work_) == after_ ? kept : undone) = middle;
    }
    return kept;
  }

 private:
  // Answers whether it left the state after.
  bool Interrupt(const Mishap& mishap, int at) const {
    start_.Restore();
    const bool done = RunWriter(work_, mishap, at);
    const std::string found = Describe(work_);
    // Right even without a report, as the mishap may fall between the commit and the signal.
    if (found == after_) return true;

    EXPECT_FALSE(done) << "It was reported done, but left " << Difference(found, after_);
    EXPECT_TRUE(found == before_ || std::ranges::count(work_.stages, found) > 0)
        << "It left " << Difference(found, before_) << "\nand " << Difference(found, after_);
    // Nothing is restored before this: the work must succeed on the very files that the mishap
    // left.
    EXPECT_NO_THROW(RunUndisturbed(work_));
    const std::string redone = Describe(work_);
    EXPECT_TRUE(redone == after_) << "Doing it again left " << Difference(redone, after_);
    return false;
  }

  static std::string Difference(const std::string& found, const std::string& expected) {
    constexpr size_t SHOWN = 100;
    // If one text is the beginning of the other, this is the shorter one's length, for which
    // substr still gives an empty string.
    const size_t at = std::ranges::mismatch(found, expected).in1 - found.begin();
    return '"' + found.substr(at, SHOWN) + "\" in place of \"" + expected.substr(at, SHOWN) + '"';
  }

  const FakeClock clock_;
  // Not a copy, so the work must outlive the trial.
  const Work& work_;
  const Snapshot start_;
  std::string before_;
  std::string after_;
  int operations_;
};

}  // namespace

void EmptyHome() {
  for (const auto& file : fs::directory_iterator(platform::InHome(""))) fs::remove(file);
}

void InterruptEverywhere(const Work& work) { Trial(work).InterruptEverywhere(); }

void InterruptRecoveries(const Work& work) {
  const Work recovery = {.run =
                             [&](const TestEngine& engine, const auto& done) {
                               work.describe(engine);
                               done();
                             },
                         .describe = work.describe};
  const Trial trial(work);
  const int commit_point = trial.CommitPoint();
  // With all its pages written; with only its claims taken; and just too late.
  for (const int at : {commit_point - 1, commit_point / 3, commit_point}) {
    std::cout << "Recovery from a kill at operation " << at << '\n';
    trial.KillAt(at);
    // The new Trial takes its snapshot now, so each of its attempts starts from the killed state.
    InterruptEverywhere(recovery);
    if (!IsLongRun()) break;
  }
}

}  // namespace kestrune::test
