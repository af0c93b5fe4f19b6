// The reading and changing of hit lists through the layers.
#include "engine/manager/core/pending_index.h"

#include <algorithm>

#include "engine/manager/core/levels.h"
#include "engine/manager/model/item_entries.h"
#include "engine/manager/model/level_entries.h"
#include "engine/manager/model/record_entries.h"
#include "engine/manager/model/term_entries.h"

namespace kestrune::engine {
namespace {

struct LayeredHits {
  HitSet hits;
  bool found_on_top = false;  // Then `entry` holds the top layer's entry.
};

// The hits that the layers up to `top` show for the key of `entry`, whose other fields are those
// of the last layer that holds it. `trail` is where the search of the top layer went.
LayeredHits ReadHitsUpTo(const LayerStack& layers, uint16_t top, IndexRecord& entry,
                         BTree::Trail* trail = nullptr) {
  LayeredHits read;
  for (uint16_t layer = BASE_LAYER; layer <= top; ++layer) {
    PageStore* store = layers.Layer(layer);
    entry.layer = layer;
    read.found_on_top = store && entry.Find(*store, layer == top ? trail : nullptr);
    if (!read.found_on_top) continue;
    if (entry.flags & ENTRY_HIDES) read.hits = {};
    const HitLists& lists = HitListsOf(entry);
    read.hits = HitSet::ApplyChanges(read.hits, HitSet::OpenForReading(*store, lists.added),
                                     HitSet::OpenForReading(*store, lists.removed));
  }
  return read;
}

// A layer's lists hold only what really differs from the layers below. The caller may not know: a
// record's old text is read under today's field definitions, not those it was indexed under.
void ChangeHits(const LayerStack& layers, uint16_t layer, IndexRecord& entry, const HitSet& added,
                const HitSet& removed, WhenEmpty when_empty) {
  BTree::Trail trail;
  const LayeredHits read = ReadHitsUpTo(layers, layer, entry, &trail);
  if (layer == BASE_LAYER) {
    // Only the changes that were put off reach the base layer, and they name each position once;
    // so they apply as they are, to the list that is all there is.
    const HitSet hits = HitSet::ApplyChanges(read.hits, added, removed);
    if (std::ranges::equal(hits.Coded(), read.hits.Coded())) return;
    return ReplaceBaseEntryHits(entry, *layers.Layer(layer), read.found_on_top, hits, when_empty,
                                &trail);
  }
  const HitSet joining = HitSet::Combine(protocol::QN_NOT, added, read.hits);
  const HitSet leaving = HitSet::Combine(protocol::QN_AND, removed, read.hits);
  if (joining.Empty() && leaving.Empty()) return;
  ApplyChangesToEntryHitLists(entry, *layers.Layer(layer), read.found_on_top, joining, leaving,
                              when_empty, &trail);
}

template <typename Entry>
Entry ValueEntry(const IndexKey& key) {
  return Entry(key.id, Load<typename Entry::Value>(AsBytes(key.value), 0));
}

}  // namespace

HitSet PendingIndex::ReadHits(IndexRecord& entry) {
  // Changes to a record's groups are never put off.
  if (entry.TypeId() != RecordEntry::TYPE_ID) Write();
  return ReadHitsUpTo(manager_, manager_.TopIndex(), entry).hits;
}

void PendingIndex::ChangeEntryHits(IndexRecord& entry, const HitSet& added, const HitSet& removed) {
  ChangeHits(manager_, manager_.TopIndex(), entry, added, removed, WhenEmpty::KEEP);
}

void PendingIndex::UpdateLevelMembers(uint32_t level_id, const Tumbler& position,
                                      HitChange change) {
  PendingHits& pending = memory_store_.Pending();
  const PendingHits::KeyNumber level[] = {pending.NumberOf({IndexKey::LEVEL, level_id})};
  pending.Change(level, position, change);
}

void PendingIndex::Write() {
  PendingHits& pending = memory_store_.Pending();
  if (pending.Empty()) return;
  LevelGuard level(memory_store_);  // A request that only reads has no unit of work.
  WriteHitChanges(pending, manager_.TopIndex());
  pending.MarkWritten();
  level.Commit();
}

void PendingIndex::WriteBeneath(uint16_t layer) {
  PendingHits& pending = memory_store_.Pending();
  if (pending.Empty()) return;
  WriteHitChanges(pending, layer);
  pending.MarkWritten();
}

void PendingIndex::WriteHitChanges(const PendingHits& changes, uint16_t layer) {
  changes.ForEach([&](const IndexKey& key, const HitSet& added, const HitSet& removed) {
    const auto change_term = [&](IndexRecord&& term) {
      ChangeHits(manager_, layer, term, added, removed, WhenEmpty::DROP);
    };
    // A level or an item may have been removed since its change was noted.
    const auto change_definition = [&](IndexRecord& definition) {
      if (!manager_.FindEntryFrom(layer, definition)) return;
      ChangeHits(manager_, layer, definition, added, removed, WhenEmpty::KEEP);
    };

    switch (key.kind) {
      case IndexKey::WORD: return change_term(FieldWordEntry(key.id, std::string(key.value)));
      case IndexKey::LONG_VALUE: return change_term(ValueEntry<FieldLongEntry>(key));
      case IndexKey::NUMBER_VALUE: return change_term(ValueEntry<FieldNumberEntry>(key));
      case IndexKey::ITEM: {
        ItemDefinition item;
        item.item_id = key.id;
        return change_definition(item);
      }
      case IndexKey::LEVEL:
        if (LevelDefinition level; FindLevelById(manager_, key.id, level)) change_definition(level);
    }
  });
}

}  // namespace kestrune::engine
