// How a commit carries the entries of the top layer into the writable one, class by class.
#include <array>

#include "engine/manager/core/imanager.h"
#include "engine/manager/model/item_entries.h"
#include "engine/manager/model/level_entries.h"
#include "engine/manager/model/record_entries.h"
#include "engine/manager/model/resource_entries.h"
#include "engine/manager/model/security_entry.h"
#include "engine/manager/model/term_entries.h"

namespace kestrune::engine {
namespace {

using Orphans = LayerStack::Orphans;

// Calls `flush` with each entry of the top layer that is of the class of `source`.
template <typename Entry, typename Flush>
void ForEachChange(const LayerStack& layers, Entry source, Flush flush) {
  source.layer = layers.TopIndex();
  source.ForEach(layers.TopStore(), [&] { flush(source); });
}

template <typename Entry>
void FlushLike(LayerStack& layers, Entry spare, Orphans orphans = Orphans::DROP) {
  ForEachChange(layers, spare, [&](Entry& source) { layers.FlushEntry(spare, source, orphans); });
}

template <typename Entry, Orphans ORPHANS = Orphans::DROP>
void FlushAll(VirezuduManager& manager) {
  Entry spare;
  spare.Bind(manager.GetLanguage());
  FlushLike(manager, spare, ORPHANS);
}

constexpr auto FlushLevelDefinition = FlushAll<LevelDefinition>;
constexpr auto FlushLevelIndexEntry = FlushAll<LevelIndexEntry>;

void FlushResources(VirezuduManager& manager) {
  ForEachChange(manager, ResourceEntry(), [&](ResourceEntry& source) {
    ResourceEntry spare;
    source.commit_stamp = manager.WritableStore().Stamp();
    manager.FlushEntry(spare, source);
  });
}

bool OnlyGroupsChanged(const RecordEntry& change) { return change.flags == CHANGED_HITS; }

// The index changes that come with `change` were worked out against one version of the record, and
// fit no other. Memberships add up, so they need only the record to be there still.
void RefuseIfOvertaken(const VirezuduManager& manager, const RecordEntry& change) {
  RecordEntry stored(manager.FormatNumber(), change.tumbler);
  const bool exists = manager.FindEntryFrom(manager.WritableIndex(), stored);
  const bool fits = OnlyGroupsChanged(change) ? exists && stored.record_id == change.record_id
                                              : change.origin == (exists ? OriginOf(stored) : 0);
  if (!fits) Raise(Message::CLAIMED_BY_OTHER, Site{157});
}

// The commit's step for one record of the top layer. Raises "claimed by other" when another
// connection has meanwhile committed a change to that record, or a record at its place.
void FlushRecords(VirezuduManager& manager) {
  ForEachChange(manager, RecordEntry(manager.FormatNumber()), [&](RecordEntry& source) {
    if (source.layer == MEMORY_LAYER) RefuseIfOvertaken(manager, source);
    source.version = manager.WritableStore().Stamp() + 1;
    RecordEntry entry(manager.FormatNumber());
    manager.FlushEntry(entry, source);
  });
}

// A shadow's own accounts never reach its master.
void FlushAccounts(VirezuduManager& manager) {
  const bool of_shadow = manager.WritableIndex() == SHADOW_LAYER;
  FlushLike(manager, SecurityEntry(manager.GetLanguage(), of_shadow));
}

consteval auto BuildCommitHandlerTable() {
  return std::to_array<void (*)(VirezuduManager&)>({
      FlushLevelDefinition,
      FlushResources,
      FlushAll<ResourceNameEntry>,
      FlushRecords,
      FlushAll<RecordIdEntry>,
      FlushAll<ItemDefinition>,
      FlushAll<ItemNameEntry>,
      FlushAll<FieldWordEntry, Orphans::KEEP>,
      FlushAll<FieldLongEntry, Orphans::KEEP>,
      FlushAll<FieldNumberEntry, Orphans::KEEP>,
      FlushLevelIndexEntry,
      FlushAccounts,
  });
}

}  // namespace

void VirezuduManager::FlushEntries() {
  for (const auto flush : BuildCommitHandlerTable()) flush(*this);
}

}  // namespace kestrune::engine
