#include "client/records/record_reader.h"

#include <string>
#include <vector>

#include "client/content/content_decoder.h"
#include "client/content/hit_location.h"
#include "client/core/enumeration.h"
#include "client/core/stream_reader.h"
#include "client/records/set_handle.h"

using namespace kestrune;
using namespace kestrune::client;

namespace {

constexpr size_t MAX_HEADING_LENGTH = 511;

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

struct Parent {
  RecordPath path;
  ItemId level;
};

// Collected first, so that the caller's callback does not run inside the engine.
std::vector<Parent> ParentsOf(VirezuduHandle& infobase, const RecordId& id) {
  const RecordPath path = infobase.record_ids.RecordIdToEnginePath(id);
  std::vector<Parent> parents;
  Enumerate(FE_ENUM_RECORD_PARENTS, infobase.Engine(), EnumRecordParentsBlock{.path = &path},
            [&](const RecordPath* parent, uint32_t level) {
              // A request that is run again reports from the first parent again.
              if (!parents.empty() && parents.front().level.parts[0] == level) parents.clear();
              parents.push_back({*parent, MakeItemId(level)});
            });
  return parents;
}

int CollectHeading(void* user_value, int message, uintptr_t value1, uintptr_t value2) {
  std::string_view more;
  switch (message) {
    case CONTENT_TEXT: more = {reinterpret_cast<const char*>(value1), value2}; break;
    case CONTENT_TAB:
    case CONTENT_LINE_BREAK:
    case CONTENT_PARAGRAPH_BREAK: more = " "; break;
  }
  std::string& heading = *static_cast<std::string*>(user_value);
  heading += more.substr(0, MAX_HEADING_LENGTH - heading.size());
  return 1;
}

std::string HeadingText(VirezuduHandle& infobase, const RecordPath& path) {
  ReadOptions options = {};
  options.heading_text = 1;
  std::string heading;
  ReadRecordContent(infobase, path, &options, CollectHeading, &heading);
  return heading;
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
    hits = LocateHits(infobase.catalog, record.content, query->hit_terms);
    if (options->excerpt_width != 0) {
      excerpts = BuildExcerpts(infobase.catalog, record.content, hits, options->excerpt_width);
    }
  }

  if (callback(user_value, CONTENT_RECORD_BEGIN, record.version, 0) &&
      callback(user_value, CONTENT_LEVEL, reinterpret_cast<uintptr_t>(&record.level), 0)) {
    DecodeContent(infobase.catalog, record.content, options, hits, excerpts, callback, user_value);
  }
}

KbxStatus Kbx_ReadRecord(VirezuduHandle* infobase, const RecordId* id, const ReadOptions* options,
                         ContentCallback callback, void* user_value) {
  return Guarded([&] {
    const RecordPath path = infobase->record_ids.RecordIdToEnginePath(*id);
    ReadRecordContent(*infobase, path, options, callback, user_value);
  });
}

KbxStatus Kbx_GetRecordLevel(VirezuduHandle* infobase, const RecordId* id, ItemId* level) {
  return Guarded([&] {
    const RecordPath path = infobase->record_ids.RecordIdToEnginePath(*id);
    const RecordLevelBlock record{.path = &path};
    *level = MakeItemId(Request(FE_GET_RECORD_LEVEL, infobase->Engine(), record).level_id);
  });
}

KbxStatus Kbx_GetRecordVersion(VirezuduHandle* infobase, const RecordId* id, uint32_t* version) {
  return Guarded([&] {
    const RecordPath path = infobase->record_ids.RecordIdToEnginePath(*id);
    const GetRecordVersionBlock record{.path = &path};
    *version = Request(FE_GET_RECORD_VERSION, infobase->Engine(), record).version;
  });
}

KbxStatus Kbx_EnumRecordParents(VirezuduHandle* infobase, const RecordId* id,
                                RecordParentCallback callback, void* user_value) {
  return Guarded([&] {
    for (const Parent& parent : ParentsOf(*infobase, *id)) {
      const RecordId parent_id = infobase->record_ids.EnginePathToRecordId(parent.path);
      if (!callback(user_value, &parent_id, &parent.level)) break;
    }
  });
}

KbxStatus KbxX_GetRecordParents(VirezuduHandle* infobase, const RecordId* id,
                                ParentHeadingCallback callback, void* user_value) {
  return Guarded([&] {
    for (const Parent& parent : ParentsOf(*infobase, *id)) {
      if (!callback(user_value, &parent.level, HeadingText(*infobase, parent.path).c_str())) break;
    }
  });
}
