// Start-up and shut-down. Both belong to the main thread.
#pragma once

#include <span>
#include <string>

namespace kestrune::gateway {

// Reads the configuration, which the second of `arguments` names if there is one, and serves the
// pipe from then on. When that fails it shows why, undoes what it has done, and answers false.
[[nodiscard]] bool StartGateway(std::span<const std::string> arguments);

// Lets the requests in progress finish, and closes everything.
void ShutDownGateway();

}  // namespace kestrune::gateway
