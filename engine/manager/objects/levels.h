// The requests on the levels of an infobase, and the claims that keep other connections off them.
#pragma once

#include "engine/manager/core/imanager.h"
#include "engine/manager/core/levels.h"

namespace kestrune::engine {

void feRemoveLevel(VirezuduManager& manager, protocol::LevelIdBlock& block);
void feGetLevelId(VirezuduManager& manager, protocol::GetLevelIdBlock& block);
void feEnumLevels(VirezuduManager& manager, protocol::EnumLevelsBlock& block);
void feClaimLevelName(VirezuduManager& manager, protocol::LevelIdBlock& block);
void feGetLevelName(VirezuduManager& manager, protocol::GetLevelNameBlock& block);
void feAddLevel(VirezuduManager& manager, protocol::AddLevelBlock& block);
void feRenameLevel(VirezuduManager& manager, protocol::RenameLevelBlock& block);

void ClaimLevelName(VirezuduManager& manager, std::string_view name);
void ClaimLevelPosition(VirezuduManager& manager, const Tumbler& order);
void ClaimLevelId(VirezuduManager& manager, uint32_t level_id);

}  // namespace kestrune::engine
