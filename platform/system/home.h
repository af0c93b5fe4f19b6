// The home: the folder of the configuration, the registry, the lookup database and the sockets.
// It is $KESTRUNE_HOME, else $XDG_STATE_HOME/kestrune, else ~/.local/state/kestrune.
#pragma once

#include <string>
#include <string_view>

namespace kestrune::platform {

// The absolute path of `name` in the home, which is made now if it can be and does not exist.
std::string InHome(std::string_view name);

}  // namespace kestrune::platform
