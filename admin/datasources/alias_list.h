// The published aliases: the list in [VIREZUDUS], and with it their sections. A function that
// changes the file answers false for a value that it cannot hold.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "admin/datasources/settings.h"

namespace kestrune::admin {

using AliasList = std::vector<std::string>;

// KBX1, KBX2 and so on, in the order of their numbers. Those after a gap are read too, though the
// gateway stops at the first number that is missing or empty; the next list written has no gap.
AliasList ReadVirezuduList(const platform::Profile& file);

// The aliases that the gateway does not serve because of a gap in the numbers, in words for the
// user; nothing when there is no gap.
std::optional<std::string> GapInVirezuduList(const platform::Profile& file);

// Why `alias` cannot stand beside the `others`, in words for the user; nothing when it can.
std::optional<std::string> FaultOfAlias(const std::string& alias, const AliasList& others);

// `list` without the alias, in whatever letter case.
AliasList Without(AliasList list, const std::string& alias);

// Puts `alias` at the end of the list. It takes the place, and the section, of `old_alias`, which
// is empty for a new one.
// Of an alias that was there, only the settings that differ from those `shown` are written.
bool PublishAlias(platform::Profile& file, const std::string& old_alias, const std::string& alias,
                  const AliasSettings& settings, const AliasSettings* shown = nullptr);

bool RemoveAliases(platform::Profile& file, const AliasList& aliases);

}  // namespace kestrune::admin
