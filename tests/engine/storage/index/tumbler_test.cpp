#include "engine/storage/index/tumbler.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {
namespace {

TEST(Tumbler, BetweenAndNextLeaveRoomForLaterInsertions) {
  const struct {
    Tumbler low, high;
    const char* between;
  } cases[] = {{{}, {}, "1."},
               {{0}, {0}, "1."},
               {{3}, {7}, "5."},
               {{3}, {4}, "3.16384."},
               {{3, 5}, {4}, "3.125."},
               {{}, {1}, "0.16384."},
               {{3, 4294967200}, {}, "4."},
               {{3, 4294967200}, {4}, "3.4294967200.16384."},
               {{4294967295}, {}, "4294967295.16384."}};
  for (const auto& [low, high, between] : cases) {
    EXPECT_EQ(Tumbler::Between(low, high).ToString(), between);
  }
  EXPECT_EQ(Tumbler::Next({7, 1}).ToString(), "7.2.");
  EXPECT_EQ(Tumbler::Next({7, 4294967295}).ToString(), "7.0.0.");
  EXPECT_EQ(Tumbler::Compare({1, 2}, {1, 2, 0}), -1);

  const Tumbler deepest(std::vector<uint32_t>(64, 1));
  EXPECT_EQ(ResultOf([&] { Tumbler::Between(deepest, deepest); }),
            CodeOf(Message::TUMBLER_TOO_DEEP));
}

TEST(Tumbler, InsertionsAnywhereKeepTheOrder) {
  std::mt19937 random(3);
  std::vector<Tumbler> sorted{{1}, {2}};
  for (int round = 0; round < 1000; ++round) {
    const auto high = sorted.begin() + 1 + random() % (sorted.size() - 1);
    const Tumbler middle = Tumbler::Between(high[-1], *high);
    ASSERT_TRUE(high[-1] < middle && middle < *high) << middle.ToString();
    sorted.insert(high, middle);
  }
}

}  // namespace
}  // namespace kestrune::engine
