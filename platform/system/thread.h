// The threads that the system starts.
#pragma once

#include <functional>

namespace kestrune::platform {

// Runs `work` on a thread of its own, which nobody waits for. Throws std::system_error when the
// system has no thread to give.
void StartThread(std::function<void()> work);

}  // namespace kestrune::platform
