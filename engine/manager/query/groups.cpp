// Groups, the sets of records that users put together by hand.
//
// A membership is kept twice, so that both directions are quick: the record's tumbler is in the
// hit lists of the group's item, and the item's ID is in the hit lists of the record.
#include "engine/manager/query/groups.h"

#include <vector>

#include "engine/manager/hits/hit_lists.h"
#include "engine/manager/hits/hit_set_writer.h"
#include "engine/manager/model/item_entries.h"
#include "engine/manager/model/record_paths.h"
#include "engine/manager/objects/fields.h"
#include "engine/manager/objects/record_changes.h"
#include "engine/manager/objects/records.h"
#include "engine/manager/query/query_view.h"
#include "engine/manager/query/sets.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

// Finds the group, and keeps other connections from changing it.
ItemDefinition ClaimedGroup(VirezuduManager& manager, uint32_t item_id, Site missing) {
  // The group is looked up before it is claimed, because the claim needs the name and kind that
  // the lookup brings. Callers take this step before they write either side of a membership.
  manager.RefreshLayerCaches();
  ItemDefinition group = RequiredItem(manager, item_id, missing);
  ClaimItemName(manager, group.name, group.kind);
  return group;
}

// The record's side of a membership. False when there is no such record.
bool ChangeGroupsOfRecord(VirezuduManager& manager, const Tumbler& tumbler, uint32_t item_id,
                          HitChange change) {
  RecordEntry record(manager.FormatNumber());
  // Nothing has been written yet when the record turns out to be missing.
  if (!FindRecordEntry(manager, tumbler, record)) return false;

  // On the record's side a group is a tumbler of one part, its item ID: group 42 is stored as the
  // position {42}. feEnumRecordGroups gets the ID back as part 0.
  const Tumbler position{item_id};
  const bool add = change == HitChange::ADD;
  // A record that is already as wanted is not amended, so adding twice or removing a non-member
  // writes nothing here. The answer is still true, since it tells that the record exists, not that
  // it changed.
  if (manager.ReadEntryHits(record).Contains(position) == add) return true;
  AmendRecord(manager, record, CHANGED_HITS, [&] {
    HitLists& lists = record.hits;
    // The position goes to the list for this change, and the opposite list is passed along with
    // it. An ADD names the added list first, a REMOVE the removed list.
    AddPositionToHitLists(manager.TopStore(), position, add ? lists.added : lists.removed,
                          add ? lists.removed : lists.added);
  });
  return true;
}

// The same for each of `records`. Answers those that exist.
HitSet ChangeGroupsOfRecords(VirezuduManager& manager, HitSet records, uint32_t item_id,
                             HitChange change) {
  HitSetWriter existing;
  // Reading moves the set's position, so it is taken by value and started from its first hit.
  records.Rewind();
  while (const auto tumbler = records.Next()) {
    if (ChangeGroupsOfRecord(manager, *tumbler, item_id, change)) existing.Add(*tumbler);
  }
  return existing.Close();
}

// The group's side.
void ChangeMembers(VirezuduManager& manager, ItemDefinition& group, const HitSet& records,
                   HitChange change) {
  const bool add = change == HitChange::ADD;
  // One of the two sets is always empty: additions go first, removals second.
  manager.Pending().ChangeEntryHits(group, add ? records : HitSet(), add ? HitSet() : records);
}

void ChangeOneMembership(VirezuduManager& manager, const protocol::GroupRecordBlock& block,
                         HitChange change, Site missing) {
  ItemDefinition group = ClaimedGroup(manager, block.item_id, missing);
  const Tumbler tumbler = TumblerOf(block.path);
  ChangeGroupsOfRecord(manager, tumbler, group.item_id, change);
  ChangeMembers(manager, group, HitSet::Of(tumbler), change);
}

void ChangeMembershipsOfSet(VirezuduManager& manager, const protocol::GroupSetBlock& block,
                            HitChange change, Site missing) {
  const HitSet set = ObjectOf<QueryView>(block.header.target).Set();
  ItemDefinition group = ClaimedGroup(manager, block.item_id, missing);
  // The claim covers the same stretch that is sliced next, and comes before any of its records is
  // changed.
  ClaimSetRange(manager, set, block.first, block.count);
  const HitSet range = set.Slice(block.first, block.count);
  // The records' side is written first, as the inner call, and its answer decides what the group's
  // side gets. Of five records in the range with one missing, four are passed on.
  ChangeMembers(manager, group, ChangeGroupsOfRecords(manager, range, group.item_id, change),
                change);
}

}  // namespace

void feAddRecordToGroup(VirezuduManager& manager, protocol::GroupRecordBlock& block) {
  ChangeOneMembership(manager, block, HitChange::ADD, Site{190});
}

void feRemoveRecordFromGroup(VirezuduManager& manager, protocol::GroupRecordBlock& block) {
  ChangeOneMembership(manager, block, HitChange::REMOVE, Site{223});
}

void feAddSetToGroup(VirezuduManager& manager, protocol::GroupSetBlock& block) {
  ChangeMembershipsOfSet(manager, block, HitChange::ADD, Site{103});
}

void feRemoveSetFromGroup(VirezuduManager& manager, protocol::GroupSetBlock& block) {
  ChangeMembershipsOfSet(manager, block, HitChange::REMOVE, Site{147});
}

void feDestroyGroup(VirezuduManager& manager, protocol::ItemIdBlock& block) {
  ItemDefinition group = ClaimedGroup(manager, block.item_id, Site{260});
  // The members are read while the item still stands, since its hits tell which records must
  // forget the group.
  const HitSet members = GetItemHits(manager, group.item_id);
  ClaimSetRange(manager, members, 0, members.Count());
  // The group's own hits need no matching change, because the item is removed next.
  ChangeGroupsOfRecords(manager, members, group.item_id, HitChange::REMOVE);
  RemoveItem(manager, group);
}

void feEnumRecordGroups(VirezuduManager& manager, protocol::EnumRecordGroupsBlock& block) {
  const protocol::GroupCallback callback = Required(block.callback);
  const auto tumbler = ObjectOf<QueryView>(block.header.target).SeekHit(block.index);
  RecordEntry record(manager.FormatNumber());
  // The order of the tests matters: the tumbler is read only when the index led to a hit. An index
  // without a hit and a record without an entry end in the same error.
  if (!tumbler || !FindRecordEntry(manager, *tumbler, record)) {
    ThrowTraced("imgroup", 68, IMPOSSIBLE_ARGUMENT);
  }

  // All are found before the first is reported, so that a restart repeats nothing.
  std::vector<ItemDefinition> groups;
  HitSet positions = manager.ReadEntryHits(record);
  while (const auto position = positions.Next()) {
    ItemDefinition group;
    // An ID for which no item is found is passed over without an error.
    if (FindItemById(manager, (*position)[0], group))
      groups.push_back(manager.VersionWithPart(group, CHANGED_NAME));
  }
  for (const ItemDefinition& group : groups) {
    // The name points into the local list, so a callback that wants to keep it must copy it.
    const int16_t answer = callback(group.name.c_str(), group.item_id, block.user_value);
    // Any answer but 0 ends the listing at once and is itself thrown as the error code, so later
    // groups go unreported.
    if (answer != 0) ThrowTraced("imgroup", 86, answer);
  }
}

// Gathers the IDs of the group items as tumblers of one part, the same form in which a record's
// hits name its groups.
HitSet CollectReconcileGroupRecords(const VirezuduManager& manager) {
  HitSetWriter groups;
  ItemDefinition item;
  manager.ForEachEntry(item, [&] {
    if (item.kind == protocol::ITEM_GROUP) groups.Add(Tumbler{item.item_id});
    return true;
  });
  return groups.Close();
}

}  // namespace kestrune::engine
