// Starting and stopping the engine. Both are counted: every caller's login sends one of each.
#pragma once

#include <cstdint>

namespace kestrune::engine {

void feStartEngine();

// The last stop closes what is still open, and leaves the engine ready for another start.
void feStopEngine();

// How many infobase files a process may hold. 0 while the engine is stopped.
uint16_t OpenInfobaseLimit();

}  // namespace kestrune::engine
