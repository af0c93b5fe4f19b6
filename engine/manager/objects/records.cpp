// The requests that find records and answer questions about them.
#include "engine/manager/objects/records.h"

#include <utility>
#include <vector>

#include "engine/manager/content/record_reader.h"
#include "engine/manager/model/key_matchers.h"
#include "engine/manager/model/record_paths.h"
#include "engine/manager/objects/record_changes.h"

namespace kestrune::engine {
namespace {

// Needs a format that keeps ID entries; feFindRecordById makes that choice.
std::optional<Tumbler> LookUpRecordId(const VirezuduManager& manager, uint32_t record_id) {
  RecordIdEntry entry;
  entry.record_id = record_id;
  if (!manager.FindEntry(entry)) return std::nullopt;
  return entry.tumbler;
}

// Walks the records from the first one on, so the cost grows with their number. Returning true
// from the matcher's callback ends the walk at the first match; without a match the result stays
// empty.
std::optional<Tumbler> ScanForRecordId(const VirezuduManager& manager, uint32_t record_id) {
  std::optional<Tumbler> found;
  RecordIdMatcher matcher(record_id, [&](const RecordEntry& record, int32_t) {
    found = record.tumbler;
    return true;
  });
  RecordEntry record(manager.FormatNumber());
  manager.SeekAndStep(record, matcher, 0, true, SeekMode::FIRST);
  return found;
}

}  // namespace

bool FindRecordEntry(const VirezuduManager& manager, const Tumbler& tumbler, RecordEntry& entry) {
  entry.tumbler = tumbler;
  if (!manager.FindEntry(entry)) return false;
  // An entry in the memory layer keeps the origin it was written with, which AddRecord may have
  // taken over from a destroyed record. For an entry of a file the origin is worked out here.
  if (entry.layer != MEMORY_LAYER) entry.origin = OriginOf(entry);
  return true;
}

IndexedContent ContentOf(const VirezuduManager& manager, const RecordEntry& record) {
  // A base entry is complete, while one in a higher layer may record only some changes. If just
  // the level was changed in a shadow, the content comes from the layer below but the level from
  // the shadow's entry, which is why the level is always taken from `record` and not from
  // `holder`.
  if (record.layer == BASE_LAYER || Carries(record, CHANGED_CONTENT)) {
    return {manager.Layer(record.layer), record.content, record.level_id};
  }
  RecordEntry holder(manager.FormatNumber(), record.tumbler);
  if (!manager.FindEntryPart(holder, CHANGED_CONTENT)) return {.level_id = record.level_id};
  return {manager.Layer(holder.layer), holder.content, record.level_id};
}

bool OpenRecordContent(const VirezuduManager& manager, const Tumbler& tumbler,
                       RecordReader& reader) {
  RecordEntry record(manager.FormatNumber(), tumbler);
  if (!manager.FindEntryPart(record, CHANGED_CONTENT) || !record.content) return false;
  // The lookup leaves in `record.layer` the layer that holds the content, and the address is valid
  // only in that layer's store.
  reader.Open(*manager.Layer(record.layer), record.content);
  return true;
}

Tumbler NextRecordTumbler(const VirezuduManager& manager, const Tumbler& tumbler) {
  Tumbler next;
  RecordEntry record(manager.FormatNumber(), tumbler);
  manager.ForEachEntry(record, [&] {
    // The walk begins at `tumbler` itself, which may have a record, so an equal key is passed
    // over. The first greater one fills `next` and ends the walk.
    if (record.tumbler > tumbler) next = record.tumbler;
    return next.IsEmpty();
  });
  return next;
}

bool FindParentAtLevel(const VirezuduManager& manager, const Tumbler& tumbler, uint32_t level_id,
                       Tumbler& bound) {
  // Members are ordered by level, then by tumbler. For members of one level at 3 and 9 and a
  // record at 5, the seek lands on 9, the step back gives 3, and 3 is the answer unless the bound
  // lies behind it.
  LevelIndexEntry member(level_id, tumbler);
  LayeredCursor cursor;
  manager.SeekLayers(cursor, member);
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
  // The step back may have reached the preceding level, so the level is tested again. `bound`
  // changes only on success.
  if (member.level_id != level_id || member.tumbler < bound) return false;
  bound = member.tumbler;
  return true;
}

void feGetRecordLevel(VirezuduManager& manager, protocol::RecordLevelBlock& block) {
  block.level_id = RequiredRecord(manager, TumblerOf(block.path), Site{708}).level_id;
}

void feGetRecordVersion(VirezuduManager& manager, protocol::GetRecordVersionBlock& block) {
  block.version = RequiredRecord(manager, TumblerOf(block.path), Site{816}).version;
}

void feGetRecordId(VirezuduManager& manager, protocol::GetRecordIdBlock& block) {
  // The memory layer answers for a record that this connection has made or changed since its last
  // commit, whatever other connections commit, so only a record of a file needs the file's latest
  // changes read.
  const Tumbler tumbler = TumblerOf(block.path);
  RecordEntry in_memory(manager.FormatNumber(), tumbler);
  in_memory.layer = MEMORY_LAYER;
  if (manager.TopIndex() != MEMORY_LAYER || !in_memory.Exists(manager.TopStore())) {
    manager.RefreshLayerCaches();
  }
  block.record_id = RequiredRecord(manager, tumbler, Site{934}).record_id;
}

void feFindRecordById(VirezuduManager& manager, protocol::FindRecordByIdBlock& block) {
  const bool indexed = RecordIdEntry::IsKept(manager.FormatNumber());
  // A scan reads the record entries themselves, so the caches are brought up to date first.
  if (!indexed) manager.RefreshLayerCaches();
  const auto tumbler = (indexed ? LookUpRecordId : ScanForRecordId)(manager, block.record_id);
  if (!tumbler) Raise(Message::NOT_FOUND, indexed ? Site{998} : Site{1026});
  CopyPath(*tumbler, block.path);
}

void feEnumRecordParents(VirezuduManager& manager, protocol::EnumRecordParentsBlock& block) {
  const RecordEntry record = RequiredRecord(manager, TumblerOf(block.path), Site{860});
  const protocol::ParentCallback callback = Required(block.callback);

  // All are found before the first is reported: a restart then repeats nothing, and the callback
  // may send requests of its own.
  std::vector<std::pair<uint32_t, Tumbler>> parents;
  Tumbler bound;
  // The first entry of the level table is left out, and the walk stops at the record's own level.
  // If that level is not among the rest, all of them are tried. Each parent found narrows the
  // search: for a record at 10, a parent at 8 rules out a member of the next level at 6, which
  // belongs to the part before 8.
  for (const uint32_t level_id : manager.Levels().LevelTable().subspan(1)) {
    if (level_id == record.level_id) break;
    if (FindParentAtLevel(manager, record.tumbler, level_id, bound))
      parents.emplace_back(level_id, bound);
  }

  protocol::RecordPath path;
  for (const auto& [level_id, parent] : parents) {
    // One buffer serves all calls, so a callback that wants to keep a path must copy it. A nonzero
    // answer ends the report.
    CopyPath(parent, &path);
    if (callback(&path, level_id, block.user_value) != 0) break;
  }
}

}  // namespace kestrune::engine
