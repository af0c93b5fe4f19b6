// The fuzz targets without libFuzzer: each gets its seeds, and a fixed series of changes to them.
#include <gtest/gtest.h>

#include <random>

#include "tests/stress/fuzz/fuzz_targets.h"

namespace kestrune::test {
namespace {

constexpr int INPUTS = 1000;

void Mutate(Bytes& input, ByteView other, std::mt19937& random) {
  constexpr size_t MAX_PIECE = 12;
  const auto piece_of = [&](ByteView bytes) {
    const ByteView rest = bytes.subspan(random() % bytes.size());
    return rest.first(std::min(rest.size(), random() % MAX_PIECE));
  };
  const ByteView piece = piece_of(input);
  const auto place = input.begin() + (piece.data() - input.data());
  switch (random() % 4) {
    case 0: *place = random(); break;
    case 1: *place ^= 1 << random() % 8; break;
    case 2: input.erase(place, place + piece.size()); break;
    case 3: const ByteView added = piece_of(other); input.insert(place, added.begin(), added.end());
  }
}

class BadInput : public testing::TestWithParam<const FuzzTarget*> {};

TEST_P(BadInput, IsTakenOrRefused) {
  const std::vector<Bytes> seeds = GetParam()->seeds();
  std::mt19937 random;
  for (int number = 0; number < INPUTS; ++number) {
    Bytes input = seeds[number % seeds.size()];
    for (int changes = random() % 4; changes > 0 && !input.empty(); --changes) {
      Mutate(input, seeds[random() % seeds.size()], random);
    }
    input.shrink_to_fit();  // Lets the sanitizer see a read past its end.
    ASSERT_NO_THROW(GetParam()->run(input)) << testing::PrintToString(input);
  }
}

INSTANTIATE_TEST_SUITE_P(, BadInput, testing::ValuesIn(FUZZ_TARGETS),
                         [](const auto& target) { return target.param->name; });

}  // namespace
}  // namespace kestrune::test
