// The reconcile of records: how each entry of the shadow stands to the master, and what follows.
#include <unordered_set>

#include "engine/manager/hits/hit_set_writer.h"
#include "engine/manager/model/level_entries.h"
#include "engine/manager/objects/levels.h"
#include "engine/manager/objects/record_changes.h"
#include "engine/manager/shadow/reconcile.h"
#include "engine/manager/shadow/reconcile_sorter.h"
#include "engine/storage/index/btree_cursor.h"
#include "engine/storage/streams/virtual_blocks.h"

namespace kestrune::engine {
namespace {

// What is to be done with a collected entry. The sorter keeps it in place of the entry's flags.
enum Work : uint16_t {
  ORPHANED = 0x01,   // The master no longer has the record.
  DISPLACED = 0x02,  // Another record of the master has this place.
  NEW_LEVEL = 0x04,  // The collected entry has the level to take.
  MERGE = 0x08,      // Both may have changed the text.
  MOVED = 0x10,      // The master has the record at another place.
  FOLLOWS = 0x20,    // New in the shadow, right behind a record that has moved.
  NEW_ID = 0x40,     // Its ID is taken.
  UNHIDE = 0x80,     // New in the shadow, at the place of a record that is gone or has changed.
};

std::optional<RecordEntry> EntryAt(PageStore& store, uint16_t layer, const Tumbler& position) {
  RecordEntry entry(store.Form().format_number, position);
  entry.layer = layer;
  if (!entry.Find(store)) return std::nullopt;
  return entry;
}

// The first key behind `position` in one layer, be it a marker's; the end mark if there is none.
Tumbler NextKey(PageStore& store, uint16_t layer, const Tumbler& position) {
  RecordEntry entry(store.Form().format_number, position);
  entry.layer = layer;
  BTreeCursor cursor;
  cursor.Seek(store, entry.GetRoot(store), SeekMode::KEY, entry);
  for (; cursor.Record(); cursor.Next()) {
    if (entry.tumbler > position) return entry.tumbler;
  }
  return HitSet::EndMark();
}

void Mark(RecordEntry& record) {
  record.marker = 1;
  record.flags |= CHANGED_MARKER;
}

class RecordReconciler {
 public:
  explicit RecordReconciler(ReconcileContext& context)
      : context_(context),
        manager_(context.manager),
        shadow_(context.shadow),
        deferred_(shadow_, RecordEntry(manager_.FormatNumber())),
        changed_(shadow_, RecordEntry(manager_.FormatNumber())) {}

  void Run();

 private:
  void IndexMastersIds();
  std::optional<RecordEntry> MasterAt(const Tumbler& position) const;
  std::optional<RecordEntry> MasterWithId(uint32_t record_id);
  bool HasChanged(const RecordEntry& master) const { return master.version > context_.saved_stamp; }
  Tumbler FreePlaceBehind(const Tumbler& position) const;

  std::optional<uint16_t> Decide(RecordEntry& entry);
  uint16_t DecideNewRecord(const RecordEntry& entry);
  std::optional<uint16_t> DecideChange(RecordEntry& entry);
  std::optional<RecordEntry> FindMoved(const RecordEntry& entry);
  bool TakeId(uint32_t record_id);

  void Apply(const RecordEntry& collected);
  void MergeText(RecordEntry& record, const std::optional<RecordEntry>& master);
  void PlaceDeferred(RecordEntry& record);
  void Place(const RecordEntry& record);
  void RebuildIdEntries();

  ReconcileContext& context_;
  VirezuduManager& manager_;
  PageStore& shadow_;

  std::optional<VersionedPageStore> id_index_;  // For a master whose format keeps none.
  std::unordered_set<uint32_t> ids_in_use_;     // By the entries decided so far.
  std::optional<Tumbler> end_of_move_;  // While the entries in hand move: the master's next record.
  Tumbler last_moved_;

  ReconcileSorter<RecordEntry> deferred_;
  ReconcileSorter<RecordEntry> changed_;
};

void RecordReconciler::Run() {
  IndexMastersIds();
  context_.Report(PROGRESS_MASTER_IDS);

  ReconcileSorter<RecordEntry> collected(shadow_, RecordEntry(manager_.FormatNumber()));
  RecordEntry entry(manager_.FormatNumber());
  entry.layer = SHADOW_LAYER;
  entry.ForEach(shadow_, [&] {
    const std::optional<uint16_t> work = Decide(entry);
    if (!work) return;
    entry.flags = *work;
    collected.Add(entry);
  });
  context_.Report(PROGRESS_RECORDS_COLLECTED);

  collected.Walk([&](const RecordEntry& record) { Apply(record); });
  context_.Report(PROGRESS_RECORDS_APPLIED);

  // Only now have the places been cleared to which they go.
  deferred_.Walk([&](RecordEntry& record) { PlaceDeferred(record); });
  if (RecordIdEntry::IsKept(manager_.FormatNumber())) RebuildIdEntries();
  context_.Report(PROGRESS_RECORDS_PLACED);

  HitSetWriter positions;
  changed_.Walk([&](const RecordEntry& record) { positions.Add(record.tumbler); });
  context_.changed_records = positions.Close();
}

// ---- Looking at the master ----

void RecordReconciler::IndexMastersIds() {
  if (RecordIdEntry::IsKept(manager_.FormatNumber()) ||
      !RecordEntry::HasRecordIds(manager_.FormatNumber()))
    return;
  id_index_.emplace().SetForm(shadow_.Form());
  id_index_->BeginLevel();
  RecordEntry record(manager_.FormatNumber());
  record.ForEach(context_.master, [&] {
    RecordIdEntry id;
    id.SetFromRecordKey(record);
    if (id.record_id != 0) id.Put(*id_index_);
  });
}

std::optional<RecordEntry> RecordReconciler::MasterAt(const Tumbler& position) const {
  return EntryAt(context_.master, BASE_LAYER, position);
}

std::optional<RecordEntry> RecordReconciler::MasterWithId(uint32_t record_id) {
  RecordIdEntry id;
  id.record_id = record_id;
  if (!id.Find(id_index_ ? *id_index_ : context_.master)) return std::nullopt;
  return MasterAt(id.tumbler);
}

Tumbler RecordReconciler::FreePlaceBehind(const Tumbler& position) const {
  const Tumbler next = std::min(NextKey(context_.master, BASE_LAYER, position),
                                NextKey(shadow_, SHADOW_LAYER, position));
  return Tumbler::Between(position, next == HitSet::EndMark() ? Tumbler() : next);
}

// ---- Deciding, in the order of the places ----

// Nothing for an entry that stays as it is. With NEW_LEVEL, `entry` is given that level.
std::optional<uint16_t> RecordReconciler::Decide(RecordEntry& entry) {
  std::optional<uint16_t> work;
  if (!(entry.flags & ENTRY_WRITTEN)) {
    work = DecideChange(entry);
  } else if (const uint16_t needed = DecideNewRecord(entry)) {
    work = needed;
  }

  if (!work || !(*work & (MOVED | FOLLOWS))) {
    end_of_move_.reset();
  } else if (*work & MOVED) {
    end_of_move_ = NextKey(context_.master, BASE_LAYER, entry.tumbler);
  }

  LevelDefinition level;
  if (IsDeletionMarker(entry.flags) || FindLevelById(manager_, entry.level_id, level)) return work;
  entry.level_id = DEFAULT_LEVEL_ID;
  return work.value_or(0) | NEW_LEVEL;
}

uint16_t RecordReconciler::DecideNewRecord(const RecordEntry& entry) {
  uint16_t work = TakeId(entry.record_id) ? 0 : NEW_ID;
  const auto occupant = MasterAt(entry.tumbler);
  if (entry.flags & ENTRY_HIDES) {
    if (occupant && !HasChanged(*occupant)) return work;
    work |= UNHIDE;
  }
  if (end_of_move_ && entry.tumbler <= *end_of_move_) return work | FOLLOWS;
  return occupant ? work | DISPLACED : work;
}

// For an amendment or a deletion marker.
std::optional<uint16_t> RecordReconciler::DecideChange(RecordEntry& entry) {
  const auto occupant = MasterAt(entry.tumbler);
  const bool in_place = occupant && occupant->record_id == entry.record_id;
  if (in_place && !HasChanged(*occupant)) return std::nullopt;

  uint16_t work = Carries(entry, CHANGED_CONTENT) ? MERGE : 0;
  const auto master = in_place ? occupant : FindMoved(entry);
  if (!master) {
    if (occupant) work |= DISPLACED;
    if ((work & MERGE) && !TakeId(entry.record_id)) work |= NEW_ID;
    return work | ORPHANED;
  }

  if (!in_place) work |= MOVED;
  if (IsDeletionMarker(entry.flags)) return work;  // It stands, whatever the master has changed.
  if (!Carries(entry, CHANGED_LEVEL) && entry.level_id != master->level_id) {
    entry.level_id = master->level_id;
    work |= NEW_LEVEL;
  }
  return work;
}

// Only one entry can follow a record, and one that was made at its new place comes first.
std::optional<RecordEntry> RecordReconciler::FindMoved(const RecordEntry& entry) {
  auto master = MasterWithId(entry.record_id);
  if (!master) return std::nullopt;
  const auto rival = EntryAt(shadow_, SHADOW_LAYER, master->tumbler);
  const bool has_rival =
      rival && !(rival->flags & ENTRY_WRITTEN) && rival->record_id == entry.record_id;
  if (has_rival || !ids_in_use_.insert(entry.record_id).second) return std::nullopt;
  return master;
}

// Whether a record that only the shadow has may keep this ID.
bool RecordReconciler::TakeId(uint32_t record_id) {
  if (!RecordEntry::HasRecordIds(manager_.FormatNumber())) return true;
  return !MasterWithId(record_id) && ids_in_use_.insert(record_id).second;
}

// ---- Applying ----

void RecordReconciler::Apply(const RecordEntry& collected) {
  const uint16_t work = collected.flags;
  RecordEntry record = EntryAt(shadow_, SHADOW_LAYER, collected.tumbler).value();
  if (work != NEW_ID) changed_.Add(record);
  if ((work & ORPHANED) && !(work & MERGE)) return DropEntry(shadow_, record);
  record.Delete(shadow_);

  std::optional<RecordEntry> master;
  if (work & ORPHANED) {
    record.flags = ENTRY_WRITTEN;
  } else if (!(record.flags & ENTRY_WRITTEN)) {
    master = work & MOVED ? MasterWithId(record.record_id) : MasterAt(record.tumbler);
    if (!Carries(record, CHANGED_MARKER)) record.marker = master.value().marker;
  }

  if (work & NEW_LEVEL) Mark(record);
  if (work & UNHIDE) record.flags &= ~ENTRY_HIDES;
  if (work & NEW_LEVEL) record.level_id = collected.level_id;
  if (work & MERGE) MergeText(record, master);
  if (work & NEW_ID) record.record_id = manager_.WritableFile().NextCounterValue(RECORD_ID_COUNTER);
  if (work & DISPLACED) record.tumbler = FreePlaceBehind(record.tumbler);

  if (work & (MOVED | FOLLOWS)) return deferred_.Add(record);
  work == NEW_ID ? record.Insert(shadow_) : Place(record);
}

void RecordReconciler::MergeText(RecordEntry& record, const std::optional<RecordEntry>& master) {
  const BlockAddress masters_content = master ? master->content : BlockAddress();
  const Bytes masters_text = ReadContent(manager_, context_.master, masters_content);
  std::optional<Bytes> base_text;
  if (record.base_copy) base_text = ReadContent(manager_, shadow_, record.base_copy);
  if (master && RecordEntry::HasRecordIds(manager_.FormatNumber()) &&
      masters_text == base_text.value_or(Bytes()))
    return;

  const Bytes merged =
      SmartMergeRecord(manager_, base_text, masters_text,
                       ReadContent(manager_, shadow_, record.content), context_.options);
  ReplaceContent(manager_, record, merged);
  if (RecordEntry::HasRecordIds(manager_.FormatNumber())) {
    CopyBlockChain(context_.master, masters_content, shadow_, record.base_copy,
                   BlockCategory::RECORD_CONTENT);
    record.flags |= CHANGED_BASE_COPY;
  }
  Mark(record);
}

// A whole entry is here only because it follows the one before.
void RecordReconciler::PlaceDeferred(RecordEntry& record) {
  record.tumbler = record.flags & ENTRY_WRITTEN ? FreePlaceBehind(last_moved_)
                                                : MasterWithId(record.record_id).value().tumbler;
  last_moved_ = record.tumbler;
  Place(record);
}

void RecordReconciler::Place(const RecordEntry& record) {
  RecordEntry placed = record;
  placed.version = shadow_.Stamp() + 1;
  placed.Insert(shadow_);
  changed_.Add(placed);
}

// They follow from the record entries, so they are simply made again.
void RecordReconciler::RebuildIdEntries() {
  DropAllEntries(shadow_, RecordIdEntry());
  RecordEntry record(manager_.FormatNumber());
  record.layer = SHADOW_LAYER;
  record.ForEach(shadow_, [&] {
    RecordIdEntry id;
    if (record.flags & ENTRY_HIDES) {
      id.SetFromRecordKey(MasterAt(record.tumbler).value());
      manager_.RemoveEntry(id);
    }
    if (record.flags & ENTRY_WRITTEN) {
      id.SetFromRecordKey(record);
      manager_.WriteEntry(id);
    }
  });
}

}  // namespace

void ReconcileRecords(ReconcileContext& context) { RecordReconciler(context).Run(); }

}  // namespace kestrune::engine
