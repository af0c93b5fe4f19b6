// Locking, moving and destroying records.
#include "engine/manager/objects/record_changes.h"

#include "engine/manager/content/record_reader.h"
#include "engine/manager/content/record_writer.h"
#include "engine/manager/model/item_entries.h"
#include "engine/manager/model/level_entries.h"
#include "engine/manager/model/record_paths.h"
#include "engine/manager/objects/content_index_sink.h"
#include "engine/manager/objects/fields.h"
#include "engine/manager/objects/levels.h"
#include "engine/manager/objects/records.h"
#include "engine/storage/sharing/claim_table.h"
#include "engine/storage/streams/virtual_blocks.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

// False when the infobase has no such group.
bool LeaveReconcileSet(VirezuduManager& manager, const Tumbler& tumbler) {
  ItemDefinition set;
  if (!FindItemByName(manager, RECONCILE_SET_NAME, protocol::ITEM_WHOLE_TEXT, set)) return false;
  manager.Pending().ChangeEntryHits(set, {}, HitSet::Of(tumbler));
  return true;
}

void LeaveAllGroups(VirezuduManager& manager, const RecordEntry& record) {
  HitSet groups = manager.ReadEntryHits(record);
  while (const auto position = groups.Next()) {
    ItemDefinition group;
    if (FindItemById(manager, (*position)[0], group)) {
      manager.Pending().ChangeEntryHits(group, {}, HitSet::Of(record.tumbler));
    }
  }
  LeaveReconcileSet(manager, record.tumbler);
}

// The marker stays even if it hides nothing. The index changes that are put off still name the
// place, so the commit must notice when another connection has put a record there.
void ReplaceByMarker(VirezuduManager& manager, RecordEntry record) {
  RecordEntry marker = record;
  manager.RemoveEntry(record);
  marker.ForgetBlocks();
  marker.layer = manager.TopIndex();
  marker.flags = ENTRY_HIDES;
  marker.Put(manager.TopStore());
}

}  // namespace

Bytes ReadContent(const VirezuduManager& manager, PageStore& store, BlockAddress address) {
  Bytes content;
  if (!address) return content;
  RecordReader reader(manager.Dictionary(), manager.GetLanguage());
  reader.Open(store, address);
  for (ByteView piece; !(piece = reader.ReadPiece()).empty();) AppendBytes(content, piece);
  return content;
}

BlockAddress StoreContent(VirezuduManager& manager, ByteView content) {
  RecordWriter writer(manager.Dictionary(), manager.GetLanguage());
  writer.Open(manager.TopStore());
  writer.Encode(content);
  return writer.Finish();
}

void ReplaceContent(VirezuduManager& manager, RecordEntry& record, ByteView content) {
  FreeBlockChain(manager.TopStore(), record.content, BlockCategory::RECORD_CONTENT);
  record.content = StoreContent(manager, content);
}

void ClaimRecord(VirezuduManager& manager, const Tumbler& tumbler) {
  RecordClaim claim(tumbler);
  manager.TakeClaim(claim);
}

void PutIntoLevel(VirezuduManager& manager, const Tumbler& tumbler, uint32_t level_id) {
  const LevelDefinition level = RequiredLevel(manager, level_id, Site{577});

  // The claim on the ID comes first. Whoever removes the level claims its name and then looks for
  // this claim, so at least one of the two sees the other.
  ClaimLevelId(manager, level_id);
  LevelNameClaim name(manager.GetLanguage().ToLower(level.name));
  if (ClaimTable(manager.WritableTransaction()).IsClaimedByOther(name)) {
    Raise(Message::NO_RIGHT_TO_LEVEL, Site{587});
  }

  manager.Pending().UpdateLevelMembers(level_id, tumbler, HitChange::ADD);
  LevelIndexEntry member(level_id, tumbler);
  manager.WriteEntry(member);
  manager.NoteChange();
}

void RemoveFromLevel(VirezuduManager& manager, const Tumbler& tumbler, uint32_t level_id) {
  RequiredLevel(manager, level_id, Site{553});
  manager.Pending().UpdateLevelMembers(level_id, tumbler, HitChange::REMOVE);
  LevelIndexEntry member(level_id, tumbler);
  manager.RemoveEntry(member);
  manager.NoteChange();
}

void ApplyReconcileMark(VirezuduManager& manager, const Tumbler& tumbler) {
  RecordEntry record = RequiredRecord(manager, tumbler, Site{729});
  AmendRecord(manager, record, CHANGED_MARKER, [&] { record.marker = 0; });
  if (!LeaveReconcileSet(manager, tumbler)) ThrowTraced("imrecord", 743, IMPOSSIBLE_ARGUMENT);
}

void feMarkRecordReconciled(VirezuduManager& manager, protocol::RecordPathBlock& block) {
  ApplyReconcileMark(manager, TumblerOf(block.path));
}

void feLockRecord(VirezuduManager& manager, protocol::RecordPathBlock& block) {
  manager.RefreshLayerCaches();
  manager.RequireWriteAccess(Site{790});
  ClaimRecord(manager, RequiredRecord(manager, TumblerOf(block.path), Site{799}).tumbler);
}

void feSetRecordLevel(VirezuduManager& manager, protocol::RecordLevelBlock& block) {
  manager.RefreshLayerCaches();
  RecordEntry record = RequiredRecord(manager, TumblerOf(block.path), Site{760});
  const uint32_t level_id = block.level_id;
  if (level_id == record.level_id) return;

  if (level_id != DEFAULT_LEVEL_ID) PutIntoLevel(manager, record.tumbler, level_id);
  if (record.level_id != DEFAULT_LEVEL_ID)
    RemoveFromLevel(manager, record.tumbler, record.level_id);

  // The heading is indexed under the record's level, so it moves along.
  const IndexedContent before = ContentOf(manager, record);
  ReindexRecord(manager, record.tumbler, before, {before.store, before.address, level_id});
  AmendRecord(manager, record, CHANGED_LEVEL, [&] { record.level_id = level_id; });
}

void feDestroyRecord(VirezuduManager& manager, protocol::DestroyRecordBlock& block) {
  RecordEntry record = RequiredRecord(manager, TumblerOf(block.path), Site{618});
  LeaveAllGroups(manager, record);
  if (record.level_id != DEFAULT_LEVEL_ID)
    RemoveFromLevel(manager, record.tumbler, record.level_id);
  ReindexRecord(manager, record.tumbler, ContentOf(manager, record), {});

  if (RecordIdEntry::IsKept(manager.FormatNumber())) {
    RecordIdEntry id;
    id.SetFromRecordKey(record);
    manager.RemoveEntry(id);
  }
  ReplaceByMarker(manager, record);
}

}  // namespace kestrune::engine
