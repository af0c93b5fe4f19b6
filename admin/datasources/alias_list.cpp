#include "admin/datasources/alias_list.h"

#include <algorithm>

#include "platform/system/ascii.h"

namespace kestrune::admin {
namespace {

using platform::Profile;

std::string ListKey(size_t number) { return "KBX" + std::to_string(number); }

bool WriteVirezuduList(Profile& file, const AliasList& list, size_t previous_count) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (!file.Set(LIST_SECTION, ListKey(i + 1), list[i])) return false;
  }
  for (size_t i = list.size(); i < previous_count; ++i) file.Remove(LIST_SECTION, ListKey(i + 1));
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

// Onto a section that no alias uses any longer, the keys move one by one.
bool MoveSection(Profile& file, const std::string& from, const std::string& to) {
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
  while (true) {
    std::string alias = file.Get(LIST_SECTION, ListKey(list.size() + 1)).value_or("");
    if (alias.empty()) return list;
    list.push_back(std::move(alias));
  }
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
                  const AliasSettings& settings) {
  const AliasList before = ReadVirezuduList(file);
  AliasList list = Without(Without(before, old_alias), alias);
  list.push_back(alias);
  const bool has_section = !old_alias.empty() && !NamesOwnSection(old_alias);
  return WriteVirezuduList(file, list, before.size()) &&
         (!has_section || MoveSection(file, old_alias, alias)) &&
         WriteVirezuduSection(file, alias, settings);
}

bool RemoveAliases(Profile& file, const AliasList& aliases) {
  AliasList list = ReadVirezuduList(file);
  const size_t previous_count = list.size();
  for (const std::string& alias : aliases) {
    list = Without(std::move(list), alias);
    if (!NamesOwnSection(alias)) file.RemoveSection(alias);
  }
  return WriteVirezuduList(file, list, previous_count);
}

}  // namespace kestrune::admin
