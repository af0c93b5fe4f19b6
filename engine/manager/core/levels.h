// Lookups of levels, by ID, by name and in order of depth. Each one sees the levels as the layers
// show them now, with their present names.
#pragma once

#include "engine/manager/core/imanager.h"
#include "engine/manager/model/key_matchers.h"
#include "engine/manager/model/level_entries.h"

namespace kestrune::engine {

// Matches the levels by their present names.
class PresentLevels final : public KeyMatcher {
 public:
  PresentLevels(const VirezuduManager& manager, std::string_view pattern,
                LevelNameMatcher::Report report)
      : manager_(manager), names_(manager.GetLanguage(), pattern, std::move(report)) {}

  KeyMatch Compare(IndexRecord& entry) override;
  bool OnMatch(IndexRecord& entry, int32_t index) override { return names_.OnMatch(entry, index); }

 private:
  const VirezuduManager& manager_;
  LevelNameMatcher names_;
};

bool FindLevelById(const VirezuduManager& manager, uint32_t level_id, LevelDefinition& level);
bool FindLevelByName(const VirezuduManager& manager, std::string_view name, LevelDefinition& level);

// Raises "not found" at `missing`.
LevelDefinition RequiredLevel(const VirezuduManager& manager, uint32_t level_id, Site missing);

// Loads the first of the levels whose names share the most leading characters with `name`, and
// answers that number. At 0 nothing is loaded.
size_t FindLevelByNamePrefix(const VirezuduManager& manager, std::string_view name,
                             LevelDefinition& level);

// Reports the levels that match, in order, until `report(level, index)` answers true.
void ForEachLevel(const VirezuduManager& manager, std::string_view pattern,
                  std::function<bool(LevelDefinition&, int32_t)> report);

// The order tumbler of the first level behind `order`; empty when there is none.
Tumbler NextLevelPosition(const VirezuduManager& manager, const Tumbler& order);

}  // namespace kestrune::engine
