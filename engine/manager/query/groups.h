// The requests on groups, the sets of records that users put together by hand.
#pragma once

#include "engine/manager/core/imanager.h"

namespace kestrune::engine {

void feEnumRecordGroups(VirezuduManager& manager, protocol::EnumRecordGroupsBlock& block);
void feAddRecordToGroup(VirezuduManager& manager, protocol::GroupRecordBlock& block);
void feRemoveRecordFromGroup(VirezuduManager& manager, protocol::GroupRecordBlock& block);
void feAddSetToGroup(VirezuduManager& manager, protocol::GroupSetBlock& block);
void feRemoveSetFromGroup(VirezuduManager& manager, protocol::GroupSetBlock& block);
void feDestroyGroup(VirezuduManager& manager, protocol::ItemIdBlock& block);

// The item ID of every group, each as a position of one number.
HitSet CollectReconcileGroupRecords(const VirezuduManager& manager);

}  // namespace kestrune::engine
