#include "client/records/set_handle.h"

#include "client/core/failure_words.h"
#include "client/records/record_reader.h"

using namespace kestrune::client;
using namespace kestrune::protocol;

namespace {

template <typename Fill>
KbxStatus CreateSet(VirezuduHandle* infobase, SetHandle** set, Fill fill) {
  return Guarded([&] {
    EngineSet records = fill(*infobase);
    const uint32_t count = CountSet(records.get());
    *set = new (infobase->pool) SetHandle(*infobase, std::move(records));
    (*set)->record_count = count;
  });
}

template <typename Change>
KbxStatus ChangeSet(SetHandle* set, Change change) {
  return Guarded([&] {
    change();
    set->record_count = CountSet(set->Engine());
  });
}

KbxStatus ChangeRecord(SetHandle* set, MethodCode code, const RecordId* id, uint32_t* position) {
  return ChangeSet(set, [&] {
    const RecordPath path = set->infobase.record_ids.RecordIdToEnginePath(*id);
    const uint32_t index = Request(code, set->Engine(), SetRecordBlock{.path = &path}).index;
    StoreIfWanted(position, index);
  });
}

KbxStatus ChangeRange(SetHandle* set, MethodCode code, SetHandle* source, uint32_t first,
                      uint32_t count) {
  return ChangeSet(set, [&] {
    Request(code, set->Engine(),
            SetRangeBlock{
                .source = EngineSetIn(set->infobase, source), .first = first, .count = count});
  });
}

void StorePlace(SetPlace place, uint32_t* position, int* comparison) {
  StoreIfWanted(position, place.position);
  StoreIfWanted(comparison, place.comparison);
}

}  // namespace

EngineObjectHandle* kestrune::client::EngineSetIn(const VirezuduHandle& infobase,
                                                  const SetHandle* set) {
  if (set == nullptr) return nullptr;
  CheckArgument(&set->infobase == &infobase);
  return set->Engine();
}

KbxStatus Kbx_CreateEmptySet(VirezuduHandle* infobase, SetHandle** set) {
  return CreateSet(infobase, set, NewEmptySet);
}

KbxStatus Kbx_CreateUniverseSet(VirezuduHandle* infobase, SetHandle** set) {
  return CreateSet(infobase, set, NewUniverseSet);
}

KbxStatus Kbx_CreateHeadingSet(VirezuduHandle* infobase, uint32_t depth, uint32_t,
                               SetHandle** set) {
  return CreateSet(infobase, set,
                   [depth](VirezuduHandle& in) { return NewHeadingSet(in, depth, nullptr); });
}

void Kbx_DestroySet(SetHandle* set) { delete set; }

uint32_t Kbx_GetRecordCount(SetHandle* set) { return set->record_count; }

KbxStatus Kbx_GetRecordID(SetHandle* set, uint32_t position, RecordId* id) {
  return Guarded([&] {
    const FailureSubject subject([&] { return "find " + PositionWords(position, "a set"); },
                                 set->infobase.path);
    *id = set->infobase.record_ids.EnginePathToRecordId(PathInSet(set->Engine(), position));
  });
}

KbxStatus Kbx_FindRecordByID(SetHandle* set, const RecordId* id, uint32_t* position,
                             int* comparison) {
  return Guarded([&] {
    const FailureSubject subject([id = *id] { return "find " + RecordWords(id); },
                                 set->infobase.path);
    const RecordPath path = set->infobase.record_ids.RecordIdToEnginePath(*id);
    StorePlace(LocateInSet(set->Engine(), path), position, comparison);
  });
}

KbxStatus Kbx_MapRecord(SetHandle* set, uint32_t position, SetHandle* other,
                        uint32_t* other_position, int* comparison) {
  return Guarded([&] {
    StorePlace(MapBetweenSets(set->Engine(), position, EngineSetIn(set->infobase, other)),
               other_position, comparison);
  });
}

KbxStatus Kbx_AddRecord(SetHandle* set, const RecordId* id, uint32_t* position) {
  return ChangeRecord(set, FE_ADD_RECORD_TO_SET, id, position);
}

KbxStatus Kbx_RemoveRecord(SetHandle* set, const RecordId* id, uint32_t* position) {
  return ChangeRecord(set, FE_REMOVE_RECORD_FROM_SET, id, position);
}

KbxStatus Kbx_AddSetRecords(SetHandle* set, SetHandle* source, uint32_t first, uint32_t count) {
  return ChangeRange(set, FE_ADD_SET_RECORDS, source, first, count);
}

KbxStatus Kbx_RemoveSetRecords(SetHandle* set, SetHandle* source, uint32_t first, uint32_t count) {
  return ChangeRange(set, FE_REMOVE_SET_RECORDS, source, first, count);
}

KbxStatus Kbx_AddChildren(SetHandle* set, uint32_t position, int all_descendants, SetHandle* hits) {
  return ChangeSet(set, [&] {
    AddBranch(set->Engine(), PathInSet(set->Engine(), position), all_descendants,
              EngineSetIn(set->infobase, hits));
  });
}

KbxStatus Kbx_RemoveChildren(SetHandle* set, uint32_t position) {
  return ChangeSet(set, [&] { RemoveBranch(set->Engine(), PathInSet(set->Engine(), position)); });
}

KbxStatus Kbx_GetBranchPlusMinus(SetHandle* set, uint32_t position, SetHandle* hits, int* state) {
  return Guarded([&] {
    *state = BranchState(set->Engine(), PathInSet(set->Engine(), position),
                         EngineSetIn(set->infobase, hits));
  });
}

KbxStatus Kbx_GetBranchChildren(SetHandle* set, uint32_t position, SetHandle* other,
                                uint32_t* count) {
  return Guarded([&] {
    *count = CountBranch(EngineSetIn(set->infobase, other != nullptr ? other : set),
                         PathInSet(set->Engine(), position));
  });
}

KbxStatus Kbx_LockSetRecords(SetHandle* set, uint32_t first, uint32_t count) {
  return Guarded([&] {
    set->infobase.Require(RIGHT_RECORDS);
    Request(FE_LOCK_SET_RECORDS, set->Engine(),
            LockSetRecordsBlock{.first = first, .count = count});
  });
}

KbxStatus Kbx_ReadSetRecords(SetHandle* set, uint32_t first, uint32_t count,
                             const ReadOptions* options, ContentCallback callback,
                             void* user_value) {
  return Guarded([&]() -> KbxStatus {
    for (uint32_t position = first; position < first + count; ++position) {
      if (position >= set->record_count) return SetClientError(CLIENT_ERR_END_OF_DATA);
      ReadRecordContent(set->infobase, PathInSet(set->Engine(), position), options, callback,
                        user_value);
      if (!callback(user_value, CONTENT_RECORD_DONE, 0, 0)) break;
    }
    return STATUS_OK;
  });
}
