// Ways to damage an infobase file. The same seed does the same damage.
#pragma once

#include <cstdint>
#include <string>

namespace kestrune::test {

// Flips a few bits, or overwrites a run of bytes.
std::string Flip(std::string file, uint32_t seed);

std::string Truncate(std::string file, uint32_t seed);

// Alters bytes that are in use, in one page or a few, and makes the check words good again.
std::string Forge(std::string file, uint32_t seed);

}  // namespace kestrune::test
