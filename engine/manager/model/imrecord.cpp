// imrecord: the requests that find records and answer questions about them. Those that change
// records are in record_changes.cpp, and those of record handles in record_handles.cpp.
#include <utility>
#include <vector>

#include "engine/manager/content/record_reader.h"
#include "engine/manager/model/key_matchers.h"
#include "engine/manager/model/record_changes.h"
#include "engine/manager/model/record_paths.h"

namespace kestrune::engine {
namespace {

// Names one stored version of a record, and is never 0. Each file counts its own versions.
uint32_t OriginOf(const RecordEntry& stored) {
  return stored.version * LAYER_COUNT + stored.layer + 1;
}

bool OnlyGroupsChanged(const RecordEntry& change) { return change.flags == CHANGED_HITS; }

// The index changes that come with `change` were worked out against one version of the record, and
// fit no other. Memberships add up, so they need only the record to be there still.
void RefuseIfOvertaken(const VirezuduManager& manager, const RecordEntry& change) {
  RecordEntry stored(change.tumbler);
  const bool exists = manager.FindEntryFrom(manager.WritableIndex(), stored);
  const bool fits = OnlyGroupsChanged(change) ? exists && stored.record_id == change.record_id
                                              : change.origin == (exists ? OriginOf(stored) : 0);
  if (!fits) Raise(Message::CLAIMED_BY_OTHER, Site{157});
}

std::optional<Tumbler> LookUpRecordId(const VirezuduManager& manager, uint32_t record_id) {
  RecordIdEntry entry;
  entry.record_id = record_id;
  if (!manager.FindEntry(entry)) return std::nullopt;
  return entry.tumbler;
}

std::optional<Tumbler> ScanForRecordId(const VirezuduManager& manager, uint32_t record_id) {
  std::optional<Tumbler> found;
  RecordIdMatcher matcher(record_id, [&](const RecordEntry& record, int32_t) {
    found = record.tumbler;
    return true;
  });
  RecordEntry record;
  manager.SeekAndStep(record, matcher, 0, true, SeekMode::FIRST);
  return found;
}

}  // namespace

bool VirezuduManager::FindRecordEntry(const Tumbler& tumbler, RecordEntry& entry) const {
  entry.tumbler = tumbler;
  if (!FindEntry(entry)) return false;
  if (entry.layer != MEMORY_LAYER) entry.origin = OriginOf(entry);
  return true;
}

IndexedContent VirezuduManager::ContentOf(const RecordEntry& record) const {
  if (record.layer == BASE_LAYER || Carries(record, CHANGED_CONTENT)) {
    return {Layer(record.layer), record.content, record.level_id};
  }
  RecordEntry holder(record.tumbler);
  if (!FindEntryPart(holder, CHANGED_CONTENT)) return {.level_id = record.level_id};
  return {Layer(holder.layer), holder.content, record.level_id};
}

bool VirezuduManager::OpenRecordContent(const Tumbler& tumbler, RecordReader& reader) const {
  RecordEntry record(tumbler);
  if (!FindEntryPart(record, CHANGED_CONTENT) || !record.content) return false;
  reader.Open(*Layer(record.layer), record.content);
  return true;
}

Tumbler VirezuduManager::NextRecordTumbler(const Tumbler& tumbler) const {
  Tumbler next;
  RecordEntry record(tumbler);
  ForEachEntry(record, [&] {
    if (record.tumbler > tumbler) next = record.tumbler;
    return next.IsEmpty();
  });
  return next;
}

bool VirezuduManager::FindParentAtLevel(const Tumbler& tumbler, uint32_t level_id,
                                        Tumbler& bound) const {
  LevelIndexEntry member(level_id, tumbler);
  LayeredCursor cursor;
  SeekLayers(cursor, member);
  BTreeCursor* top = cursor.Top();
  if (!top || !top->IsLive()) return false;

  top->Record();
  if (member.level_id != level_id || member.tumbler > tumbler) {
    // The seek fell short of the key only if nothing follows; else the entry before is the one.
    const bool behind = member.level_id == level_id ||
                        static_cast<int32_t>(member.level_id) > static_cast<int32_t>(level_id);
    if (!behind || !top->PrevLive()) return false;
    top->Record();
  }
  if (member.level_id != level_id || member.tumbler < bound) return false;
  bound = member.tumbler;
  return true;
}

void VirezuduManager::WriteRecordEntryCallback(RecordEntry& source) {
  if (source.layer == MEMORY_LAYER) RefuseIfOvertaken(*this, source);
  source.version = WritableStore().Stamp() + 1;
  RecordEntry entry;
  FlushEntry(entry, source);
}

void VirezuduManager::feGetRecordLevel(protocol::RecordLevelBlock& block) {
  block.level_id = RequiredRecord(*this, TumblerOf(block.path), Site{708}).level_id;
}

void VirezuduManager::feGetRecordVersion(protocol::GetRecordVersionBlock& block) {
  block.version = RequiredRecord(*this, TumblerOf(block.path), Site{816}).version;
}

void VirezuduManager::feGetRecordId(protocol::GetRecordIdBlock& block) {
  RefreshLayerCaches();
  block.record_id = RequiredRecord(*this, TumblerOf(block.path), Site{934}).record_id;
}

void VirezuduManager::feFindRecordById(protocol::FindRecordByIdBlock& block) {
  const bool indexed = RecordIdEntry::IsKept();
  if (!indexed) RefreshLayerCaches();
  const auto tumbler = (indexed ? LookUpRecordId : ScanForRecordId)(*this, block.record_id);
  if (!tumbler) Raise(Message::NOT_FOUND, indexed ? Site{998} : Site{1026});
  CopyPath(*tumbler, block.path);
}

void VirezuduManager::feEnumRecordParents(protocol::EnumRecordParentsBlock& block) {
  const RecordEntry record = RequiredRecord(*this, TumblerOf(block.path), Site{860});
  const protocol::ParentCallback callback = Required(block.callback);

  // All are found before the first is reported: a restart then repeats nothing, and the callback
  // may send requests of its own.
  std::vector<std::pair<uint32_t, Tumbler>> parents;
  Tumbler bound;
  for (const uint32_t level_id : LevelTable().subspan(1)) {
    if (level_id == record.level_id) break;
    if (FindParentAtLevel(record.tumbler, level_id, bound)) parents.emplace_back(level_id, bound);
  }

  protocol::RecordPath path;
  for (const auto& [level_id, parent] : parents) {
    CopyPath(parent, &path);
    if (callback(&path, level_id, block.user_value) != 0) break;
  }
}

}  // namespace kestrune::engine
