// Interrupts a piece of work at each of its file operations, in each way that a machine can, and
// checks what the next user finds.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/engine/manager/support/engine_fixture.h"

namespace kestrune::test {

// Its files must lie in the home (platform::InHome), which is put back before every attempt.
struct Work {
  // Opens what it needs and changes it, calling `done` once the engine has reported success.
  std::function<void(const TestEngine&, const std::function<void()>& done)> run;

  // Opens the files and describes all that they hold.
  std::function<std::string(const TestEngine&)> describe;

  // The descriptions of states on the way that are whole too, for work of several commits.
  std::vector<std::string> stages = {};
};

void EmptyHome();

// Whatever happens, the files must be as before or as after the work: as after it once it was
// reported done, and fit for doing it again if not. A short run takes a sample of the operations.
void InterruptEverywhere(const Work& work);

// Kills the work where that leaves the most to be cleared up, and interrupts the clearing up.
void InterruptRecoveries(const Work& work);

}  // namespace kestrune::test
