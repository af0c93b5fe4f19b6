#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/services/launch_context.h"

namespace kestrune::admin {

// Shows a message box, and answers its result.
using ShowBox = std::function<int(const std::string& caption, const std::string& text)>;

// Starts the setup program of the current folder with `arguments`, or says in one box why not.
// Answers 0 for a second copy, the start's result (32 or more) for a success, else the box's.
int LaunchSetup(platform::LaunchContext& system, const std::vector<std::string>& arguments,
                const ShowBox& show_box);

}  // namespace kestrune::admin
