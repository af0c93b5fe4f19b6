// The reconcile of the index. A shadow's hit lists are differences from its master's. Where those
// may no longer hold they are taken out, and then worked out again from the records themselves.
#include "engine/manager/hits/hit_lists.h"
#include "engine/manager/hits/hit_set_writer.h"
#include "engine/manager/model/item_entries.h"
#include "engine/manager/model/level_entries.h"
#include "engine/manager/model/record_entries.h"
#include "engine/manager/model/term_entries.h"
#include "engine/manager/objects/content_index_sink.h"
#include "engine/manager/objects/fields.h"
#include "engine/manager/objects/levels.h"
#include "engine/manager/objects/records.h"
#include "engine/manager/shadow/reconcile.h"
#include "engine/manager/shadow/reconcile_sorter.h"

namespace kestrune::engine {
namespace {

using protocol::QN_AND;
using protocol::QN_NOT;

// ---- Pruning ----

// A date is indexed as its field's picture reads it, and either side may have changed the picture.
HitSet RecordsWithDatesInDoubt(ReconcileContext& context) {
  std::vector<HitSet> records;
  FieldLongEntry term;
  term.layer = SHADOW_LAYER;
  term.ForEach(context.shadow, [&] {
    ItemDefinition field;
    if (!FindItemById(context.manager, term.item_id, field)) return;
    if (field.value_type != protocol::VALUE_DATE) return;
    records.push_back(HitSet::OpenForReading(context.shadow, term.hits.added));
    records.push_back(HitSet::OpenForReading(context.shadow, term.hits.removed));
  });

  ItemDefinition item;
  item.layer = SHADOW_LAYER;
  item.ForEach(context.shadow, [&] {
    if (item.value_type != protocol::VALUE_DATE || !(item.flags & CHANGED_PICTURE)) return;
    records.push_back(context.manager.ReadEntryHits(item));
  });
  return UnionHitSets(std::move(records));
}

void PruneLevelIndex(ReconcileContext& context) {
  CollectAndApply(
      context.shadow, LevelIndexEntry(),
      [&](const LevelIndexEntry& member) { return context.stale_records.Contains(member.tumbler); },
      [&](const LevelIndexEntry& member) { member.Delete(context.shadow); });
}

// Whether the list has changed.
bool PruneList(PageStore& shadow, BlockAddress& list, const HitSet& positions) {
  const HitSet hits = HitSet::OpenForReading(shadow, list);
  if (!hits.TestRelation(positions, HitSet::Relation::SHARES_AN_ENTRY)) return false;
  ReplaceHitList(shadow, list, HitSet::Combine(QN_NOT, hits, positions));
  return true;
}

const HitSet& PositionsToPrune(const ReconcileContext& context, const IndexRecord&) {
  return context.stale_records;
}

// The reconcile set does not follow from the records, so it keeps those that were left alone.
const HitSet& PositionsToPrune(const ReconcileContext& context, const ItemDefinition& item) {
  return item.name == RECONCILE_SET_NAME ? context.changed_records : context.stale_records;
}

template <typename Entry>
void PruneHitLists(ReconcileContext& context, WhenEmpty when_empty) {
  const auto prune = [&](Entry& entry) {
    const HitSet& positions = PositionsToPrune(context, entry);
    const bool pruned = PruneList(context.shadow, entry.hits.added, positions);
    return PruneList(context.shadow, entry.hits.removed, positions) || pruned;
  };
  CollectAndApply(context.shadow, Entry(), prune, [&](const Entry& entry) {
    if (when_empty == WhenEmpty::KEEP || entry.hits.added || entry.hits.removed) {
      entry.Put(context.shadow);
    } else {
      entry.Delete(context.shadow);
    }
  });
}

// ---- Indexing again ----

// Leaves in a record's lists only what differs from the master's, and only groups that exist.
void ReconcileGroupMemberships(ReconcileContext& context, RecordEntry& record,
                               const HitSet& masters_groups, const HitSet& group_ids) {
  if (!record.hits.added && !record.hits.removed) return;
  const HitSet below = IsAmendment(record) ? masters_groups : HitSet();
  const auto narrow = [&](BlockAddress& list, protocol::QueryNodeType relation) {
    const HitSet groups = HitSet::OpenForReading(context.shadow, list);
    ReplaceHitList(context.shadow, list,
                   HitSet::Combine(QN_AND, HitSet::Combine(relation, groups, below), group_ids));
  };
  narrow(record.hits.added, QN_NOT);
  narrow(record.hits.removed, QN_AND);
  record.Put(context.shadow);
}

class Reindexer {
 public:
  Reindexer(ReconcileContext& context, const HitSet& group_ids)
      : context_(context), manager_(context.manager), group_ids_(group_ids) {}

  // Takes the master's record at this place out of the index, and enters the one that the shadow
  // shows there. What both have comes to no change.
  void Reindex(const Tumbler& position);
  void Finish();

 private:
  void Change(const RecordEntry& record, HitChange change);
  void ApplyMembershipsToGroups(HitSet groups, const Tumbler& position, HitChange change);
  void ChangeMember(const IndexKey& key, const Tumbler& position, HitChange change);
  void MoveInLevelIndex(const Tumbler& position, uint32_t from_level, uint32_t to_level);
  void WriteChanges();

  ReconcileContext& context_;
  VirezuduManager& manager_;
  const HitSet& group_ids_;
  PendingHits changes_;
  HitSetWriter to_review_;
  HitSetWriter reviewed_;  // Perhaps in the master's reconcile set, but no longer in ours.
};

void Reindexer::Reindex(const Tumbler& position) {
  RecordEntry master(manager_.FormatNumber(), position);
  if (master.Find(context_.master)) {
    const LayerStack::Window as_it_was_indexed(manager_, BASE_LAYER, BASE_LAYER);
    Change(master, HitChange::REMOVE);
  }

  RecordEntry record(manager_.FormatNumber());
  const bool exists = FindRecordEntry(manager_, position, record);
  const bool is_own = exists && record.layer == SHADOW_LAYER;
  if (is_own) {
    ReconcileGroupMemberships(
        context_, record, HitSet::OpenForReading(context_.master, master.hits.added), group_ids_);
  }
  if (exists) Change(record, HitChange::ADD);
  MoveInLevelIndex(position, master.level_id, exists ? record.level_id : DEFAULT_LEVEL_ID);

  if (is_own && context_.changed_records.Contains(position)) {
    (record.content || record.marker ? to_review_ : reviewed_).Add(position);
  }
  if (changes_.IsLarge()) WriteChanges();
}

void Reindexer::Change(const RecordEntry& record, HitChange change) {
  const IndexedContent content = ContentOf(manager_, record);
  const bool add = change == HitChange::ADD;
  ReindexRecordContent(manager_, record.tumbler, add ? IndexedContent() : content,
                       add ? content : IndexedContent(), changes_);

  if (record.level_id != DEFAULT_LEVEL_ID) {
    ChangeMember({IndexKey::LEVEL, record.level_id}, record.tumbler, change);
  }
  ApplyMembershipsToGroups(manager_.ReadEntryHits(record), record.tumbler, change);
}

void Reindexer::ApplyMembershipsToGroups(HitSet groups, const Tumbler& position, HitChange change) {
  while (const auto group = groups.Next()) {
    ChangeMember({IndexKey::ITEM, (*group)[0]}, position, change);
  }
}

void Reindexer::ChangeMember(const IndexKey& key, const Tumbler& position, HitChange change) {
  const PendingHits::KeyNumber number[] = {changes_.NumberOf(key)};
  changes_.Change(number, position, change);
}

void Reindexer::MoveInLevelIndex(const Tumbler& position, uint32_t from_level, uint32_t to_level) {
  if (from_level == to_level) return;
  LevelDefinition level;
  if (from_level != DEFAULT_LEVEL_ID) {
    if (!FindLevelById(manager_, from_level, level)) Raise(Message::NOT_FOUND, Site{2674});
    LevelIndexEntry member(from_level, position);
    manager_.RemoveEntry(member);
  }
  if (to_level != DEFAULT_LEVEL_ID) {
    if (!FindLevelById(manager_, to_level, level)) Raise(Message::NOT_FOUND, Site{2695});
    LevelIndexEntry member(to_level, position);
    manager_.WriteEntry(member);
  }
}

void Reindexer::WriteChanges() {
  manager_.Pending().WriteHitChanges(changes_, SHADOW_LAYER);
  changes_.MarkWritten();
}

void Reindexer::Finish() {
  WriteChanges();
  const HitSet kept = HitSet::Combine(QN_NOT, context_.records_to_review, context_.changed_records);
  context_.records_to_review = UnionHitSets(kept, to_review_.Close());
  context_.records_reviewed = reviewed_.Close();
}

}  // namespace

void PruneStaleIndex(ReconcileContext& context) {
  context.stale_records = UnionHitSets(
      {context.stale_records, context.changed_records, RecordsWithDatesInDoubt(context)});

  PruneLevelIndex(context);
  context.Report(PROGRESS_LEVEL_INDEX);
  PruneHitLists<LevelDefinition>(context, WhenEmpty::KEEP);
  context.Report(PROGRESS_LEVEL_MEMBERS);
  PruneHitLists<ItemDefinition>(context, WhenEmpty::KEEP);
  context.Report(PROGRESS_ITEM_HITS);
  PruneHitLists<FieldWordEntry>(context, WhenEmpty::DROP);
  context.Report(PROGRESS_WORD_INDEX);
  PruneHitLists<FieldLongEntry>(context, WhenEmpty::DROP);
  context.Report(PROGRESS_VALUE_INDEX);
  PruneHitLists<FieldNumberEntry>(context, WhenEmpty::DROP);
}

void ReindexReconciledRecords(ReconcileContext& context, const HitSet& group_ids) {
  Reindexer reindexer(context, group_ids);
  HitSet positions = context.stale_records.Rewound();
  while (const auto position = positions.Next()) reindexer.Reindex(*position);
  reindexer.Finish();
}

}  // namespace kestrune::engine
