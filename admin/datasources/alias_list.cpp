#include "admin/datasources/alias_list.h"

#include <algorithm>
#include <map>

#include "platform/system/ascii.h"

namespace kestrune::admin {
namespace {

using platform::Profile;

constexpr char LIST_KEY_PREFIX[] = "KBX";

std::string ListKey(size_t number) { return LIST_KEY_PREFIX + std::to_string(number); }

// The number of a key such as KBX12, with its alias; nothing for another key or an empty value.
std::optional<std::pair<size_t, std::string>> ListEntry(const Profile::Entry& entry) {
  const std::string_view key = entry.key;
  const std::string_view digits = key.substr(std::min(key.size(), sizeof LIST_KEY_PREFIX - 1));
  if (!EqualIgnoringCase(key.substr(0, key.size() - digits.size()), LIST_KEY_PREFIX) ||
      digits.empty() || digits.size() > 9 || digits[0] == '0' ||
      !std::ranges::all_of(digits, IsAsciiDigit) || entry.value.empty()) {
    return std::nullopt;
  }
  return std::pair(std::stoul(std::string(digits)), entry.value);
}

// By number; of two equal names, the first counts, as it does for the gateway.
std::map<size_t, std::string> ListEntries(const Profile& file) {
  std::map<size_t, std::string> entries;
  for (const Profile::Entry& entry : file.Entries(LIST_SECTION)) {
    if (const auto listed = ListEntry(entry)) entries.insert(*listed);
  }
  return entries;
}

// Numbers them from 1, and takes away every other number.
bool WriteVirezuduList(Profile& file, const AliasList& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (!file.Set(LIST_SECTION, ListKey(i + 1), list[i])) return false;
  }
  for (const Profile::Entry& entry : file.Entries(LIST_SECTION)) {
    const auto listed = ListEntry(entry);
    if (listed && listed->first > list.size()) file.Remove(LIST_SECTION, entry.key);
  }
  return true;
}

bool Holds(const AliasList& list, const std::string& alias) {
  return Without(list, alias).size() < list.size();
}

// A list written by hand may name one of these. The section is not the alias's for all that.
bool NamesOwnSection(const std::string& alias) {
  return Holds({LIST_SECTION, OPTIONS_SECTION, LOG_SECTION}, alias);
}

// Whether it stands for itself in an address, and in the file.
bool IsPlain(char c) {
  return IsAsciiLetterOrDigit(c) ||
         std::string_view("-._~!$()*,:@").find(c) != std::string_view::npos;
}

// A section that no alias uses any longer gives way: what stays of it is not the alias's.
bool MoveSection(Profile& file, const std::string& from, const std::string& to) {
  if (!EqualIgnoringCase(from, to)) file.RemoveSection(to);
  if (file.RenameSection(from, to)) return true;
  for (const auto& [key, value] : file.Entries(from)) {
    if (!file.Set(to, key, value)) return false;
  }
  file.RemoveSection(from);
  return true;
}

}  // namespace

AliasList ReadVirezuduList(const Profile& file) {
  AliasList list;
  for (auto& [number, alias] : ListEntries(file)) list.push_back(std::move(alias));
  return list;
}

std::optional<std::string> GapInVirezuduList(const Profile& file) {
  const std::map<size_t, std::string> entries = ListEntries(file);
  size_t served = 0;
  while (entries.contains(served + 1)) ++served;
  if (served == entries.size()) return std::nullopt;
  std::string hidden;
  for (auto entry = entries.upper_bound(served); entry != entries.end(); ++entry) {
    hidden += (hidden.empty() ? "" : ", ") + entry->second;
  }
  return "[VIREZUDUS] has no " + ListKey(served + 1) +
         ", so the gateway does not serve the aliases listed after it: " + hidden +
         ". They are in the list here, and the next change saved numbers every alias again.";
}

std::optional<std::string> FaultOfAlias(const std::string& alias, const AliasList& others) {
  const std::string demand = "You must enter a valid alias name.";
  if (alias.empty()) return demand;
  if (!std::ranges::all_of(alias, IsPlain) || alias == "." || alias == "..") {
    return demand + "  The one you entered has invalid URL characters.";
  }
  // The gateway reads "~" as a missing value, and serves its own pictures under /stdobject.
  if (NamesOwnSection(alias) || Holds({"~", "stdobject"}, alias)) {
    return demand + "  The one you entered is reserved.";
  }
  if (Holds(others, alias)) return demand + "  The one you entered is already in the list.";
  return std::nullopt;
}

AliasList Without(AliasList list, const std::string& alias) {
  std::erase_if(list, [&](const std::string& listed) { return EqualIgnoringCase(listed, alias); });
  return list;
}

bool PublishAlias(Profile& file, const std::string& old_alias, const std::string& alias,
                  const AliasSettings& settings, const AliasSettings* shown) {
  AliasList list = Without(Without(ReadVirezuduList(file), old_alias), alias);
  list.push_back(alias);
  const bool has_section = !old_alias.empty() && !NamesOwnSection(old_alias);
  return WriteVirezuduList(file, list) && (!has_section || MoveSection(file, old_alias, alias)) &&
         WriteVirezuduSection(file, alias, settings, old_alias.empty() ? nullptr : shown);
}

bool RemoveAliases(Profile& file, const AliasList& aliases) {
  AliasList list = ReadVirezuduList(file);
  for (const std::string& alias : aliases) {
    list = Without(std::move(list), alias);
    if (!NamesOwnSection(alias)) file.RemoveSection(alias);
  }
  return WriteVirezuduList(file, list);
}

}  // namespace kestrune::admin
