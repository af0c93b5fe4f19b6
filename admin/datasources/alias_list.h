// The published aliases: the list in [VIREZUDUS], and with it their sections. A function that
// changes the file answers false for a value that it cannot hold.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "admin/datasources/settings.h"

namespace kestrune::admin {

using AliasList = std::vector<std::string>;

// KBX1, KBX2 and so on, up to the first that is missing or empty.
AliasList ReadVirezuduList(const platform::Profile& file);

// Why `alias` cannot stand beside the `others`, in words for the user; nothing when it can.
std::optional<std::string> FaultOfAlias(const std::string& alias, const AliasList& others);

// `list` without the alias, in whatever letter case.
AliasList Without(AliasList list, const std::string& alias);

// Puts `alias` at the end of the list. It takes the place, and the section, of `old_alias`, which
// is empty for a new one.
bool PublishAlias(platform::Profile& file, const std::string& old_alias, const std::string& alias,
                  const AliasSettings& settings);

bool RemoveAliases(platform::Profile& file, const AliasList& aliases);

}  // namespace kestrune::admin
