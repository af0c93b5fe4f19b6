// The names that a shadow's levels, items and resources get when the master has taken theirs.
#pragma once

#include <functional>
#include <string>

namespace kestrune::engine {

// Appends "_sdw00000", cutting a name that would grow too long, or counts such a suffix up. False
// when the count comes round to 0.
bool NextConflictName(std::string& name);

// Changes `name` until it is free. Raises "already exists" when every suffix is taken.
void ChooseFreeName(std::string& name, const std::function<bool()>& is_taken);

}  // namespace kestrune::engine
