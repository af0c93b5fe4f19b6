// The levels of an infobase, kept in the order of their depth. They are few, and sorted by neither
// name nor ID, so each lookup walks them all.
#include "engine/manager/core/levels.h"

namespace kestrune::engine {
namespace {

void RefreshName(const VirezuduManager& manager, LevelDefinition& level) {
  if (IsAmendment(level)) level.name = manager.VersionWithPart(level, CHANGED_NAME).name;
}

// Loads the levels into `level`, in order, until one is wanted.
template <typename Test>
bool FindLevel(const VirezuduManager& manager, LevelDefinition& level, Test is_wanted) {
  level.order.Clear();
  level.level_id = DEFAULT_LEVEL_ID;
  bool found = false;
  manager.ForEachEntry(level, [&] {
    RefreshName(manager, level);
    found = is_wanted();
    return !found;
  });
  return found;
}

}  // namespace

KeyMatch PresentLevels::Compare(IndexRecord& entry) {
  RefreshName(manager_, static_cast<LevelDefinition&>(entry));
  return names_.Compare(entry);
}

bool FindLevelById(const VirezuduManager& manager, uint32_t level_id, LevelDefinition& level) {
  return FindLevel(manager, level, [&] { return level.level_id == level_id; });
}

LevelDefinition RequiredLevel(const VirezuduManager& manager, uint32_t level_id, Site missing) {
  LevelDefinition level;
  if (!FindLevelById(manager, level_id, level)) Raise(Message::NOT_FOUND, missing);
  return level;
}

bool FindLevelByName(const VirezuduManager& manager, std::string_view name,
                     LevelDefinition& level) {
  return FindLevel(manager, level,
                   [&] { return manager.GetLanguage().CompareNoCase(level.name, name) == 0; });
}

size_t FindLevelByNamePrefix(const VirezuduManager& manager, std::string_view name,
                             LevelDefinition& level) {
  size_t longest = 0;
  ForEachLevel(manager, "*", [&](const LevelDefinition& candidate, int32_t) {
    const size_t length = manager.GetLanguage().PrefixLengthNoCase(name, candidate.name);
    if (length > longest) {
      longest = length;
      level = candidate;
    }
    return false;
  });
  return longest;
}

void ForEachLevel(const VirezuduManager& manager, std::string_view pattern,
                  std::function<bool(LevelDefinition&, int32_t)> report) {
  PresentLevels matcher(manager, pattern, std::move(report));
  LevelDefinition level;
  manager.SeekAndStep(level, matcher, 0, true, SeekMode::FIRST);
}

Tumbler NextLevelPosition(const VirezuduManager& manager, const Tumbler& order) {
  LevelDefinition level;
  return FindLevel(manager, level, [&] { return level.order > order; }) ? level.order : Tumbler();
}

}  // namespace kestrune::engine
