#include "client/records/record_reader.h"

#include "client/content/content_decoder.h"
#include "client/content/hit_location.h"
#include "client/core/failure_words.h"
#include "client/core/stream_reader.h"
#include "client/records/set_handle.h"

using namespace kestrune;
using namespace kestrune::client;
using namespace kestrune::protocol;

namespace {

struct FetchedRecord {
  StreamData content;
  uint32_t version = 0;
  ItemId level = {};
};

// A record that a reconcile has marked opens with a status, and is read like any other.
FetchedRecord FetchRecordContent(VirezuduHandle& infobase, const RecordPath& path) {
  FetchedRecord record{StreamData(&infobase.pool)};
  const auto open = [&] {
    const auto opened = Request(FE_OPEN_RECORD, infobase.Engine(), OpenRecordBlock{.path = &path});
    record.version = opened.version;
    record.level = MakeItemId(opened.level_id);
    return EngineRecord(opened.handle);
  };
  ReadStream(FE_READ_RECORD, open, record.content);
  return record;
}

}  // namespace

void kestrune::client::ReadRecordContent(VirezuduHandle& infobase, const RecordPath& path,
                                         const ReadOptions* options, ContentCallback callback,
                                         void* user_value) {
  const FetchedRecord record = FetchRecordContent(infobase, path);

  RangeList hits;
  RangeList excerpts;
  if (SetHandle* query = options != nullptr ? options->query_set : nullptr;
      query != nullptr && !query->hit_terms.empty() &&
      LocateInSet(EngineSetIn(infobase, query), path).comparison == KBX_FOUND) {
    hits = LocateHits(*infobase.catalog, record.content, query->hit_terms);
    if (options->excerpt_width != 0) {
      excerpts = BuildExcerpts(*infobase.catalog, record.content, hits, options->excerpt_width);
    }
  }

  if (callback(user_value, CONTENT_RECORD_BEGIN, record.version, 0) &&
      callback(user_value, CONTENT_LEVEL, reinterpret_cast<uintptr_t>(&record.level), 0)) {
    DecodeContent(*infobase.catalog, record.content, options, hits, excerpts, callback, user_value);
  }
}

KbxStatus Kbx_ReadRecord(VirezuduHandle* infobase, const RecordId* id, const ReadOptions* options,
                         ContentCallback callback, void* user_value) {
  return Guarded([&] {
    const FailureSubject subject([id = *id] { return "read " + RecordWords(id); }, infobase->path);
    const RecordPath path = infobase->record_ids.RecordIdToEnginePath(*id);
    ReadRecordContent(*infobase, path, options, callback, user_value);
  });
}

KbxStatus Kbx_GetRecordLevel(VirezuduHandle* infobase, const RecordId* id, ItemId* level) {
  return Guarded([&] {
    const FailureSubject subject([id = *id] { return "read the level of " + RecordWords(id); },
                                 infobase->path);
    const RecordPath path = infobase->record_ids.RecordIdToEnginePath(*id);
    const RecordLevelBlock record{.path = &path};
    *level = MakeItemId(Request(FE_GET_RECORD_LEVEL, infobase->Engine(), record).level_id);
  });
}

KbxStatus Kbx_GetRecordVersion(VirezuduHandle* infobase, const RecordId* id, uint32_t* version) {
  return Guarded([&] {
    const FailureSubject subject([id = *id] { return "read the version of " + RecordWords(id); },
                                 infobase->path);
    const RecordPath path = infobase->record_ids.RecordIdToEnginePath(*id);
    const GetRecordVersionBlock record{.path = &path};
    *version = Request(FE_GET_RECORD_VERSION, infobase->Engine(), record).version;
  });
}
