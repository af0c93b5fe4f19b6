// Every harness here has a short run, for ./check, and a long one, for scripts/stress.
#pragma once

#include <cstdlib>

namespace kestrune::test {

inline bool IsLongRun() { return std::getenv("KESTRUNE_LONG_RUN") != nullptr; }

// Where a series of seeded cases begins: another value tries other cases, or repeats a failure.
inline unsigned FirstSeed() {
  const char* seed = std::getenv("KESTRUNE_SEED");
  return seed ? std::atoi(seed) : 0;
}

}  // namespace kestrune::test
