// Creating, writing, moving, locking and destroying records.
#include "client/records/record_handle.h"

#include <string>

#include "client/content/stream_writer.h"
#include "client/core/failure_words.h"

using namespace kestrune;
using namespace kestrune::client;
using namespace kestrune::protocol;

namespace {

RecordPath PathForChange(VirezuduHandle& infobase, const RecordId& id) {
  infobase.Require(RIGHT_RECORDS);
  return infobase.record_ids.RecordIdToEnginePath(id);
}

RecordHandle* FindOpen(VirezuduHandle& infobase, const RecordPath& path) {
  return infobase.records.Find([&](const RecordHandle& open) { return open.path == path; });
}

RecordHandle* CreateRecord(VirezuduHandle& infobase, const RecordPath* after, uint32_t level) {
  RecordPath path;
  const auto created = Request(FE_CREATE_RECORD, infobase.Engine(),
                               CreateRecordBlock{.after = after, .level_id = level, .path = &path});
  const CallOnUnwind destroy([&] {
    Send(FE_DESTROY_RECORD, infobase.Engine(), DestroyRecordBlock{.path = &path});
    infobase.record_ids.Forget(path);
  });
  EngineRecord stream(created.handle);

  infobase.record_ids.Forget(path);  // Another user may have destroyed a record that had it.
  const RecordId id = infobase.record_ids.EnginePathToRecordId(path);
  return new (infobase.pool) RecordHandle(infobase, id, path, level, std::move(stream));
}

void SetLevel(VirezuduHandle& infobase, const RecordId& id, const RecordPath& path,
              const ItemId& level) {
  Request(FE_SET_RECORD_LEVEL, infobase.Engine(),
          RecordLevelBlock{.path = &path, .level_id = level.parts[0]});
  if (RecordHandle* open = FindOpen(infobase, path)) open->level = level.parts[0];
  infobase.Announce(EVENT_RECORD_LEVEL_SET, &id, &level);
}

}  // namespace

RecordHandle::RecordHandle(VirezuduHandle& owner, const RecordId& record_id,
                           const RecordPath& record_path, uint32_t level_id, EngineRecord content)
    : infobase(owner),
      id(record_id),
      path(record_path),
      level(level_id),
      stream(std::move(content)),
      writer(OpenContentWriter(*owner.catalog, FE_WRITE_RECORD, stream.get())) {
  infobase.records.Append(*this);
}

KbxStatus Kbx_CreateRecord(VirezuduHandle* infobase, const RecordId* previous, const ItemId* level,
                           RecordId* id, RecordHandle** record) {
  return Guarded([&] {
    const FailureSubject subject("create a record", infobase->path);
    infobase->Require(RIGHT_RECORDS);
    const RecordPath after =
        previous != nullptr ? PathForChange(*infobase, *previous) : RecordPath{};
    RecordHandle* created =
        CreateRecord(*infobase, previous != nullptr ? &after : nullptr, level->parts[0]);
    *record = created;
    StoreIfWanted(id, created->id);
    infobase->Announce(EVENT_RECORD_CREATED, &created->id);
  });
}

KbxStatus Kbx_OpenRecord(VirezuduHandle* infobase, const RecordId* id, RecordHandle** record) {
  return Guarded([&] {
    const FailureSubject subject([id = *id] { return "open " + RecordWords(id); }, infobase->path);
    const RecordPath path = PathForChange(*infobase, *id);
    const auto opened = Request(FE_OPEN_RECORD, infobase->Engine(),
                                OpenRecordBlock{.path = &path, .mode = OpenMode::WRITE});
    EngineRecord stream(opened.handle);
    infobase->NoteChange();
    *record =
        new (infobase->pool) RecordHandle(*infobase, *id, path, opened.level_id, std::move(stream));
  });
}

KbxStatus Kbx_WriteRecord(RecordHandle* record, int message, uintptr_t value1, uintptr_t value2) {
  return Guarded([&] {
    const FailureSubject subject([id = record->id] { return "write " + RecordWords(id); },
                                 record->infobase.path);
    if (message != CONTENT_LEVEL) {
      return record->writer.WriteContentMessage(message, value1, value2);
    }
    const auto* level = reinterpret_cast<const ItemId*>(value1);
    CheckArgument(level != nullptr);
    if (level->parts[0] == record->level) return;
    SetLevel(record->infobase, record->id, record->path, *level);
  });
}

KbxStatus Kbx_CloseRecord(RecordHandle* record) {
  return Guarded([closing = std::unique_ptr<RecordHandle>(record)] {
    if (!closing) return;
    const FailureSubject subject([id = closing->id] { return "write " + RecordWords(id); },
                                 closing->infobase.path);
    closing->ListUnlink();
    closing->infobase.NoteChange();
    CloseContentWriter(closing->writer, closing->stream);
    closing->infobase.Announce(EVENT_RECORD_WRITTEN, &closing->id);
  });
}

KbxStatus Kbx_DestroyRecord(VirezuduHandle* infobase, const RecordId* id) {
  return Guarded([&] {
    const FailureSubject subject([id = *id] { return "destroy " + RecordWords(id); },
                                 infobase->path);
    const RecordPath path = PathForChange(*infobase, *id);
    if (FindOpen(*infobase, path)) Fail(CLIENT_ERR_RECORD_OPEN, RecordIdText(*id));
    Request(FE_DESTROY_RECORD, infobase->Engine(), DestroyRecordBlock{.path = &path});
    infobase->record_ids.Forget(path);
    infobase->Announce(EVENT_RECORD_DESTROYED, id);
  });
}

KbxStatus Kbx_SetRecordLevel(VirezuduHandle* infobase, const RecordId* id, const ItemId* level) {
  return Guarded([&] {
    const FailureSubject subject([id = *id] { return "set the level of " + RecordWords(id); },
                                 infobase->path);
    SetLevel(*infobase, *id, PathForChange(*infobase, *id), *level);
  });
}

KbxStatus Kbx_LockRecord(VirezuduHandle* infobase, const RecordId* id) {
  return Guarded([&] {
    const FailureSubject subject([id = *id] { return "lock " + RecordWords(id); }, infobase->path);
    const RecordPath path = PathForChange(*infobase, *id);
    Request(FE_LOCK_RECORD, infobase->Engine(), RecordPathBlock{.path = &path});
  });
}

KbxStatus Kbx_BatchCreate(const void*, uintptr_t, uintptr_t) { return STATUS_OK; }
