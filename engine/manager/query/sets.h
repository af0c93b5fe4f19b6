// The requests on sets: the records that a query found, and the branches of the outline.
#pragma once

#include "engine/manager/core/imanager.h"

namespace kestrune::engine {

void feAddSetRecords(VirezuduManager& manager, protocol::SetRangeBlock& block);
void feAddChildren(VirezuduManager& manager, protocol::AddBranchBlock& block);
void feGetBranchPlusMinus(VirezuduManager& manager, protocol::BranchPlusMinusBlock& block);
void feCreateSet(VirezuduManager& manager, protocol::CreateSetBlock& block);
void feAddDescendants(VirezuduManager& manager, protocol::AddBranchBlock& block);
void feRemoveChildren(VirezuduManager& manager, protocol::RecordPathBlock& block);
void feDestroySet(VirezuduManager& manager, protocol::MethodBlock& block);
void feGetBranchChildren(VirezuduManager& manager, protocol::BranchChildrenBlock& block);
void feLoadHeadings(VirezuduManager& manager, protocol::LoadHeadingsBlock& block);
void feFindSetRecord(VirezuduManager& manager, protocol::FindSetRecordBlock& block);
void feGetRecordCount(VirezuduManager& manager, protocol::RecordCountBlock& block);
void feGetSetRecord(VirezuduManager& manager, protocol::GetSetRecordBlock& block);
void feLockSetRecords(VirezuduManager& manager, protocol::LockSetRecordsBlock& block);
void feMapRecord(VirezuduManager& manager, protocol::MapRecordBlock& block);
void feLocateSetRecord(VirezuduManager& manager, protocol::LocateSetRecordBlock& block);
void feRemoveRecordFromSet(VirezuduManager& manager, protocol::SetRecordBlock& block);
void feRemoveSetRecords(VirezuduManager& manager, protocol::SetRangeBlock& block);
void feAddRecordToSet(VirezuduManager& manager, protocol::SetRecordBlock& block);

// Claims the records at `count` entries of the set from the index `first` on, or as many as there
// are. Throws "impossible argument" when `count` is not 0 and there is no entry `first`.
void ClaimSetRange(VirezuduManager& manager, HitSet set, uint32_t first, uint32_t count);

}  // namespace kestrune::engine
