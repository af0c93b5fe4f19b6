// The requests that find records and answer questions about them, and the record lookups that
// other requests use. Those that change records are in record_changes.cpp, and those of record
// handles in record_handles.cpp.
#pragma once

#include "engine/manager/content/indexed_content.h"
#include "engine/manager/content/record_reader.h"
#include "engine/manager/core/imanager.h"
#include "engine/manager/model/record_entries.h"

namespace kestrune::engine {

void feCloseRecord(VirezuduManager& manager, protocol::CloseRecordBlock& block);
void feDestroyRecord(VirezuduManager& manager, protocol::DestroyRecordBlock& block);
void feGetRecordLevel(VirezuduManager& manager, protocol::RecordLevelBlock& block);
void feSetRecordLevel(VirezuduManager& manager, protocol::RecordLevelBlock& block);
void feLockRecord(VirezuduManager& manager, protocol::RecordPathBlock& block);
void feCreateRecord(VirezuduManager& manager, protocol::CreateRecordBlock& block);
void feOpenRecord(VirezuduManager& manager, protocol::OpenRecordBlock& block);
void feEnumRecordParents(VirezuduManager& manager, protocol::EnumRecordParentsBlock& block);
void feReadRecord(VirezuduManager& manager, protocol::ReadBlock& block);
void feGetRecordVersion(VirezuduManager& manager, protocol::GetRecordVersionBlock& block);
void feWriteRecord(VirezuduManager& manager, protocol::WriteBlock& block);
void feMarkRecordReconciled(VirezuduManager& manager, protocol::RecordPathBlock& block);
void feGetRecordId(VirezuduManager& manager, protocol::GetRecordIdBlock& block);
void feFindRecordById(VirezuduManager& manager, protocol::FindRecordByIdBlock& block);

bool FindRecordEntry(const VirezuduManager& manager, const Tumbler& tumbler, RecordEntry& entry);

// Where the content of a record that was found lies: perhaps in a lower layer than its entry.
IndexedContent ContentOf(const VirezuduManager& manager, const RecordEntry& record);

// Opens `reader` on the record's content. False when there is no such record, or it has none.
bool OpenRecordContent(const VirezuduManager& manager, const Tumbler& tumbler,
                       RecordReader& reader);

// The first record behind `tumbler`; empty when there is none.
Tumbler NextRecordTumbler(const VirezuduManager& manager, const Tumbler& tumbler);

// Finds the last member of a level at or before `tumbler`. If it is not before `bound`, it
// becomes the bound and the answer is true.
bool FindParentAtLevel(const VirezuduManager& manager, const Tumbler& tumbler, uint32_t level_id,
                       Tumbler& bound);

void ClaimRecord(VirezuduManager& manager, const Tumbler& tumbler);
void PutIntoLevel(VirezuduManager& manager, const Tumbler& tumbler, uint32_t level_id);
void RemoveFromLevel(VirezuduManager& manager, const Tumbler& tumbler, uint32_t level_id);
void ApplyReconcileMark(VirezuduManager& manager, const Tumbler& tumbler);

}  // namespace kestrune::engine
