// The headings that a record stands under, as IDs or as texts.
#include <string>
#include <vector>

#include "client/core/enumeration.h"
#include "client/core/failure_words.h"
#include "client/records/record_reader.h"

using namespace kestrune::client;
using namespace kestrune::protocol;

namespace {

constexpr size_t MAX_HEADING_LENGTH = 511;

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

KbxStatus Kbx_EnumRecordParents(VirezuduHandle* infobase, const RecordId* id,
                                RecordParentCallback callback, void* user_value) {
  return Guarded([&] {
    const FailureSubject subject(
        [id = *id] { return "find the headings above " + RecordWords(id); }, infobase->path);
    for (const Parent& parent : ParentsOf(*infobase, *id)) {
      const RecordId parent_id = infobase->record_ids.EnginePathToRecordId(parent.path);
      if (!callback(user_value, &parent_id, &parent.level)) break;
    }
  });
}

KbxStatus KbxX_GetRecordParents(VirezuduHandle* infobase, const RecordId* id,
                                ParentHeadingCallback callback, void* user_value) {
  return Guarded([&] {
    const FailureSubject subject(
        [id = *id] { return "find the headings above " + RecordWords(id); }, infobase->path);
    for (const Parent& parent : ParentsOf(*infobase, *id)) {
      if (!callback(user_value, &parent.level, HeadingText(*infobase, parent.path).c_str())) break;
    }
  });
}
