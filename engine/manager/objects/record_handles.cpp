// Creating and opening records, and reading, writing and closing their handles.
#include "engine/manager/hits/retry.h"
#include "engine/manager/model/level_entries.h"
#include "engine/manager/model/record_paths.h"
#include "engine/manager/objects/content_index_sink.h"
#include "engine/manager/objects/levels.h"
#include "engine/manager/objects/open_record.h"
#include "engine/manager/objects/record_changes.h"
#include "engine/manager/objects/records.h"
#include "engine/storage/streams/virtual_blocks.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

// A record made at the place of one destroyed since the last commit inherits that one's origin.
uint32_t OriginOfPlace(const VirezuduManager& manager, const Tumbler& tumbler) {
  // Only the top store is searched, so an entry at the same tumbler in a lower layer lends no
  // origin. Without an entry there the origin is 0.
  RecordEntry marker(manager.FormatNumber(), tumbler);
  marker.layer = manager.TopIndex();
  return marker.Find(manager.TopStore()) ? marker.origin : 0;
}

// Runs within the unit of work of feCreateRecord, which has already checked the level and chosen
// the tumbler. The new record gets no content here.
void AddRecord(VirezuduManager& manager, RecordEntry& record) {
  if (record.level_id != DEFAULT_LEVEL_ID) PutIntoLevel(manager, record.tumbler, record.level_id);
  if (RecordEntry::HasRecordIds(manager.FormatNumber())) {
    // The number has to be in the record before either entry is written, since the ID entry below
    // is filled from the record. Formats without record IDs skip this.
    record.record_id = manager.WritableFile().NextValueOfSeries(RECORD_ID_COUNTER);
  }
  record.origin = OriginOfPlace(manager, record.tumbler);
  manager.WriteEntry(record);

  if (RecordIdEntry::IsKept(manager.FormatNumber())) {
    RecordIdEntry id;
    // LookUpRecordId later gets the tumbler from this entry. A format that keeps no such entries
    // is served by ScanForRecordId instead.
    id.SetFromRecordKey(record);
    manager.WriteEntry(id);
  }
}

// The first rewrite in a shadow keeps the master's text, for the merge of a later reconcile.
void KeepBaseCopy(VirezuduManager& manager, RecordEntry& record) {
  if (manager.WritableIndex() != SHADOW_LAYER || !RecordEntry::HasRecordIds(manager.FormatNumber()))
    return;
  // The lookup finds the version that holds the content. While that is still the base layer,
  // nothing above has rewritten the text. From the second rewrite on, a higher layer answers and
  // the copy made first stays untouched.
  RecordEntry master(manager.FormatNumber(), record.tumbler);
  const bool first_rewrite =
      manager.FindEntryPart(master, CHANGED_CONTENT) && master.layer == BASE_LAYER;
  if (!first_rewrite || !master.content) return;
  // The master's chain is duplicated into the top store, because a block address means something
  // only within its own store.
  AmendRecord(manager, record, CHANGED_BASE_COPY, [&] {
    CopyBlockChain(*manager.Layer(BASE_LAYER), master.content, manager.TopStore(), record.base_copy,
                   BlockCategory::RECORD_CONTENT);
  });
}

void CommitRecord(VirezuduManager& manager, const RecordBeingWritten& written) {
  RecordEntry record(manager.FormatNumber());
  // The handle holds a tumbler and an ID from the time it was opened. Comparing the ID as well
  // catches another record that has meanwhile taken the same tumbler.
  if (!FindRecordEntry(manager, written.tumbler, record) || record.record_id != written.record_id) {
    ThrowTraced("imrecord", 417, IMPOSSIBLE_ARGUMENT);
  }

  const IndexedContent before = ContentOf(manager, record);
  const BlockAddress content = StoreContent(manager, written.content);
  // Reindexing needs the old and the new content together, so it comes before the old chain is
  // freed.
  ReindexRecord(manager, record.tumbler, before, {&manager.TopStore(), content, record.level_id});

  // This must precede the content change. Afterwards the content would be found above the base
  // layer, the test for a first rewrite would fail, and no base copy would be kept.
  KeepBaseCopy(manager, record);
  AmendRecord(manager, record, CHANGED_CONTENT, [&] {
    // The old chain is freed while the entry still has its address, which the next line
    // overwrites.
    FreeBlockChain(manager.TopStore(), record.content, BlockCategory::RECORD_CONTENT);
    record.content = content;
  });
  if (record.marker) ApplyReconcileMark(manager, record.tumbler);
}

}  // namespace

// Makes the entry at once, but the content follows only when the handle is closed. Until then the
// writes gather in the handle's object.
void feCreateRecord(VirezuduManager& manager, protocol::CreateRecordBlock& block) {
  manager.RequireWriteAccess(Site{88});
  manager.RefreshLayerCaches();

  RecordEntry record(manager.FormatNumber());
  record.level_id = block.level_id;
  manager.RunUnitOfWork([&] {
    if (record.level_id != DEFAULT_LEVEL_ID) RequiredLevel(manager, record.level_id, Site{110});
    // Without a path the empty tumbler stands for the place ahead of the first record. With
    // records at A and B, `after` = A gives a tumbler between the two; `after` = B gets an empty
    // upper limit, since nothing follows.
    const Tumbler after = block.after ? TumblerOf(block.after) : Tumbler();
    record.tumbler = Tumbler::Between(after, NextRecordTumbler(manager, after));
    // No hit list could hold a position from the end mark on.
    if (record.tumbler >= HitSet::EndMark()) Throw(IMPOSSIBLE_ARGUMENT);
    AddRecord(manager, record);
  });

  // Only now, since the caller may pass one buffer for both paths and the request may run again.
  block.handle =
      manager.NewObjectHandle(block.header.target, std::make_unique<RecordBeingWritten>(record));
  CopyPath(record.tumbler, block.path);
}

void feOpenRecord(VirezuduManager& manager, protocol::OpenRecordBlock& block) {
  const bool for_writing = block.mode == protocol::OpenMode::WRITE;
  if (for_writing) {
    manager.RequireWriteAccess(Site{214});
    manager.RefreshLayerCaches();
  }
  RecordEntry record(manager.FormatNumber());
  // The lookup is inside the function that may be retried, so the version, level and marker
  // reported below belong to the same attempt as the content.
  const auto open = [&]() -> std::unique_ptr<RecordContent> {
    if (!FindRecordEntry(manager, TumblerOf(block.path), record))
      Raise(Message::RECORD_NOT_FOUND, Site{226});
    // A writer starts with empty content, and the old text is not loaded: what is written replaces
    // the whole record.
    if (for_writing) return std::make_unique<RecordBeingWritten>(record);
    return std::make_unique<RecordBeingRead>(manager, ContentOf(manager, record));
  };
  // A reader copies the content now, and callers expect a disturbance only when they read.
  block.handle = manager.NewObjectHandle(block.header.target, RetryWhenDisturbed(open));
  block.version = record.version;
  block.level_id = record.level_id;
  // This status accompanies a usable handle, since the open has succeeded by now.
  if (record.marker) block.header.status = protocol::FE_STATUS_RECORD_MARKED;
}

void feReadRecord(VirezuduManager&, protocol::ReadBlock& block) {
  auto& record = ObjectOf<RecordBeingRead>(block.header.target);
  // A count of 0 returns before the buffer is required, so a null buffer is accepted then.
  if (block.count == 0) return;
  auto* buffer = &Required(static_cast<uint8_t*>(block.buffer));
  // The count comes in as the room in the buffer and goes out as the number of bytes read.
  block.count = static_cast<uint16_t>(record.Read({buffer, block.count}));
}

void feWriteRecord(VirezuduManager&, protocol::WriteBlock& block) {
  auto& record = ObjectOf<RecordBeingWritten>(block.header.target);
  if (block.count == 0) return;
  AppendBytes(record.content, {&Required(static_cast<const uint8_t*>(block.data)), block.count});
}

void feCloseRecord(VirezuduManager& manager, protocol::CloseRecordBlock& block) {
  protocol::EngineHandle* handle = block.header.target;
  // The type of the object tells how the handle was opened. A null result means a reader, which
  // has nothing to store.
  const auto* written = dynamic_cast<RecordBeingWritten*>(&ObjectOf<RecordContent>(handle));
  if (!written) return manager.FreeObjectHandle(handle);
  manager.StoreAndFreeHandle(handle, Site{214}, [&] { CommitRecord(manager, *written); });
}

}  // namespace kestrune::engine
