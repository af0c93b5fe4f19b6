#pragma once

#include <optional>
#include <string>

namespace kestrune::admin {

struct Probe {
  enum Outcome { FAILED = -1, TITLE_READ, NO_TITLE };

  Outcome outcome = FAILED;
  std::string title = {};
  // What to tell the user, unless the title was read.
  std::string caption = {};
  std::string warning = {};
};

// Opens the infobase as the gateway would, and reads its title.
Probe ProbeVirezudu(const std::string& path);

// What keeps `path` from naming an infobase that the gateway can serve, in words for the user;
// nothing when it does.
std::optional<std::string> FaultOfInfobase(const std::string& path);

// Starts and stops the engine, which enters its lookup database in the registry of a new home.
void IntroduceEngine();

}  // namespace kestrune::admin
