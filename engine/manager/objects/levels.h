// The requests on the levels of an infobase, and the lookups of levels that other requests use.
#pragma once

#include "engine/manager/entry/imanager.h"
#include "engine/manager/model/level_entries.h"

namespace kestrune::engine {

void feRemoveLevel(VirezuduManager& manager, protocol::LevelIdBlock& block);
void feGetLevelId(VirezuduManager& manager, protocol::GetLevelIdBlock& block);
void feEnumLevels(VirezuduManager& manager, protocol::EnumLevelsBlock& block);
void feClaimLevelName(VirezuduManager& manager, protocol::LevelIdBlock& block);
void feGetLevelName(VirezuduManager& manager, protocol::GetLevelNameBlock& block);
void feAddLevel(VirezuduManager& manager, protocol::AddLevelBlock& block);
void feRenameLevel(VirezuduManager& manager, protocol::RenameLevelBlock& block);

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

void ClaimLevelName(VirezuduManager& manager, std::string_view name);
void ClaimLevelPosition(VirezuduManager& manager, const Tumbler& order);
void ClaimLevelId(VirezuduManager& manager, uint32_t level_id);

}  // namespace kestrune::engine
