#pragma once

#include <string>

namespace kestrune::admin {

// Shows the manual from the heading `topic` in the viewer, and returns when the user leaves it.
void OpenHelpTopic(const std::string& topic);

}  // namespace kestrune::admin
