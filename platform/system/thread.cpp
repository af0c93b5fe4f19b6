#include "platform/system/thread.h"

#include <thread>

namespace kestrune::platform {

void StartThread(std::function<void()> work) { std::thread(std::move(work)).detach(); }

}  // namespace kestrune::platform
