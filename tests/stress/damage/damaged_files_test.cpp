#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <map>
#include <numeric>
#include <span>
#include <vector>

#include "tests/stress/damage/damage.h"
#include "tests/stress/damage/tour.h"
#include "tests/stress/support/rich_infobase.h"
#include "tests/stress/support/run_length.h"
#include "tests/support/child_process.h"

namespace kestrune::test {
namespace {

constexpr unsigned MAX_SECONDS = 8;
constexpr long MAX_GROWTH_KILOBYTES = 200'000;  // The sanitizer keeps much of what is freed.
constexpr uint32_t SHORT_RUN_DIVISOR = 100;
constexpr int FIRST_RESULT_STATUS = 10;  // Above those that tell of a failure.

struct Series {
  const char* name;
  std::string (*damage)(std::string file, uint32_t seed);
  uint32_t variants;
  bool damages_shadow = false;
  bool tours_shadow = false;
  // Seeds of the long run that once found a fault, which the short run tries too.
  std::span<const uint32_t> once_failed = {};
};

// A wrong block length that let a write land on a block in use, and a leaf out of order whose
// change moved a search off an entry: either file opened once, and never again.
constexpr uint32_t FORGED_ONCE[] = {150, 198, 1322, 3037, 3821};
// A damaged definition of a built-in item in the master, whose shadow's copy the reconcile dropped.
constexpr uint32_t FORGED_MASTER_ONCE[] = {1444, 1450, 1812};

constexpr Series SERIES[] = {{"Flipped", Flip, 1500},
                             {"Truncated", Truncate, 500},
                             {"Forged", Forge, 6000, false, false, FORGED_ONCE},
                             {"ForgedShadow", Forge, 2000, true, true},
                             {"ForgedMaster", Forge, 2000, false, true, FORGED_MASTER_ONCE}};

long PeakKilobytes() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Nothing after a crash, a hang, or too much memory.
std::optional<TourResult> TourInChild(const std::string& path, bool sound = false) {
  ChildProcess child([&](Peer&) {
    alarm(MAX_SECONDS);
    const long kilobytes = PeakKilobytes();
    const auto& test = *testing::UnitTest::GetInstance()->current_test_info()->result();
    const int earlier_failures = test.total_part_count();
    const TourResult result = Tour(path, sound);
    EXPECT_LT(PeakKilobytes() - kilobytes, MAX_GROWTH_KILOBYTES);
    if (test.total_part_count() == earlier_failures) _exit(FIRST_RESULT_STATUS + int(result));
  });
  const int status = child.Wait();
  if (status < FIRST_RESULT_STATUS) return std::nullopt;
  return TourResult(status - FIRST_RESULT_STATUS);
}

class DamagedFiles : public testing::TestWithParam<Series> {
 protected:
  DamagedFiles() { MakeRichInfobase(master_path_, shadow_path_); }

  TempFolder folder_;
  const std::string master_path_ = folder_.Path("master.kbx");
  const std::string shadow_path_ = folder_.Path("shadow.kbx");
};

TEST_P(DamagedFiles, GiveAResultOrAnError) {
  const Series& series = GetParam();
  const std::string master = ReadFile(master_path_);
  const std::string shadow = ReadFile(shadow_path_);
  const std::string& toured = series.tours_shadow ? shadow_path_ : master_path_;
  ASSERT_EQ(TourInChild(toured, true), TourResult::NO_ERROR);

  const uint32_t variants = series.variants / (IsLongRun() ? 1 : SHORT_RUN_DIVISOR);
  std::vector<uint32_t> seeds(variants);
  std::iota(seeds.begin(), seeds.end(), FirstSeed());
  if (!IsLongRun()) seeds.insert(seeds.end(), series.once_failed.begin(), series.once_failed.end());
  std::map<TourResult, int> results;
  std::chrono::duration<double> slowest{};
  for (const uint32_t seed : seeds) {
    WriteFile(master_path_, series.damages_shadow ? master : series.damage(master, seed));
    WriteFile(shadow_path_, series.damages_shadow ? series.damage(shadow, seed) : shadow);
    const auto start = std::chrono::steady_clock::now();
    const std::optional<TourResult> result = TourInChild(toured);
    slowest = std::max<decltype(slowest)>(slowest, std::chrono::steady_clock::now() - start);
    EXPECT_TRUE(result) << "with seed " << seed;
    if (result) ++results[*result];
  }
  std::cout << series.name << ": " << seeds.size() << " variants; "
            << results[TourResult::NOT_OPENED] << " refused, " << results[TourResult::SOME_ERRORS]
            << " with errors, " << results[TourResult::NO_ERROR] << " without; the slowest took "
            << slowest.count() << " s\n";
}

INSTANTIATE_TEST_SUITE_P(, DamagedFiles, testing::ValuesIn(SERIES),
                         [](const auto& series) { return series.param.name; });

}  // namespace
}  // namespace kestrune::test
