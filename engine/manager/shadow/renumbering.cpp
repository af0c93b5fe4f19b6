// Two shadows of one master hand out the same item, level and resource IDs. Once one of them has
// committed, the other gives new IDs to what it has made, and mends its references to them.
#include <algorithm>
#include <charconv>
#include <map>

#include "engine/manager/hits/hit_lists.h"
#include "engine/manager/hits/hit_set_writer.h"
#include "engine/manager/model/item_entries.h"
#include "engine/manager/model/level_entries.h"
#include "engine/manager/model/resource_entries.h"
#include "engine/manager/objects/record_changes.h"
#include "engine/manager/shadow/balanced_writer.h"
#include "engine/manager/shadow/master_link.h"
#include "engine/manager/shadow/merge_fields.h"
#include "engine/manager/shadow/reconcile.h"
#include "engine/manager/shadow/reconcile_sorter.h"

namespace kestrune::engine {
namespace {

using namespace protocol;

// The formats of levels, fields and highlighters: resources named by their owner's ID in decimal.
constexpr uint16_t FORMAT_CLASSES[] = {16, 20, 21};

// Where the current form of the content has resource IDs of full width.
//
//   link             | style | ...
//   internal object  | style | 0 | object | option |
//   embedded object  | object | ...
constexpr size_t LINKED_OBJECT_OFFSET = 5;
constexpr size_t INTERNAL_OBJECT_LINK_SIZE = 10;

class NewIds {
 public:
  template <typename Entry>
  void Assign(ReconcileContext& context, uint32_t Entry::*id, uint16_t counter,
              uint32_t first_free) {
    const auto is_taken = [&](const Entry& entry) {
      return (entry.flags & ENTRY_WRITTEN) && entry.*id < first_free + SHADOW_COUNTER_OFFSET;
    };
    CollectAndApply(context.shadow, Entry(), is_taken, [&](Entry& entry) {
      entry.Delete(context.shadow);
      uint32_t& new_id = ids_[entry.*id];
      entry.*id = new_id = context.manager.NextCounterValue(counter);
      entry.Insert(context.shadow);
    });
  }

  void Redirect(uint32_t id, uint32_t new_id) { ids_[id] = new_id; }

  bool Empty() const { return ids_.empty(); }

  uint32_t Of(uint32_t id) const {
    const auto found = ids_.find(id);
    return found == ids_.end() ? id : found->second;
  }

  std::string OfDecimal(const std::string& name) const {
    uint32_t id = 0;
    std::from_chars(name.data(), name.data() + name.size(), id);
    return name == std::to_string(id) ? std::to_string(Of(id)) : name;
  }

 private:
  std::map<uint32_t, uint32_t> ids_;
};

Bytes RenumberPayload(const ContentUnit& unit, const NewIds& items, const NewIds& resources) {
  Bytes payload(unit.payload.begin(), unit.payload.end());
  const auto renumber_short = [&](const NewIds& ids) {
    const uint32_t id = ReadShortId(payload);
    if (ids.Of(id) == id) return;
    payload.clear();
    AppendShortId(payload, ids.Of(id));
  };
  const auto renumber_at = [&](size_t offset) {
    if (payload.size() < offset + sizeof(uint32_t)) return;
    StoreU32(payload, offset, resources.Of(LoadU32(payload, offset)));
  };

  if (unit.lead == TAG_ITEM_RANGE) renumber_short(items);
  if (unit.Is(TAG_CHARACTER, CHARACTER_STYLE) || unit.Is(TAG_PARAGRAPH, PARAGRAPH_STYLE)) {
    renumber_short(resources);
  }
  if (unit.lead == TAG_LINK || unit.Is(TAG_OBJECT, OBJECT_EMBEDDED)) renumber_at(0);
  if (unit.Is(TAG_LINK, LINK_OBJECT) && payload.size() == INTERNAL_OBJECT_LINK_SIZE) {
    renumber_at(LINKED_OBJECT_OFFSET);
  }
  return payload;
}

void RenumberContent(ReconcileContext& context, RecordEntry& record, const NewIds& items,
                     const NewIds& resources) {
  const Bytes text = ReadContent(context.manager, context.shadow, record.content);
  Bytes renumbered;
  bool changed = false;
  ForEachUnit(text, [&](const ContentUnit& unit, ByteView bytes) {
    const Bytes payload = RenumberPayload(unit, items, resources);
    if (std::ranges::equal(payload, unit.payload)) return AppendBytes(renumbered, bytes);
    AppendItem(renumbered, unit.lead, unit.sub, payload);
    changed = true;
  });
  if (changed) ReplaceContent(context.manager, record, renumbered);
}

void RenumberGroups(PageStore& shadow, BlockAddress& list, const NewIds& items) {
  std::vector<HitSet> renumbered;
  HitSet groups = HitSet::OpenForReading(shadow, list);
  while (const auto group = groups.Next())
    renumbered.push_back(HitSet::Of({items.Of((*group)[0])}));
  ReplaceHitList(shadow, list, UnionHitSets(std::move(renumbered)));
}

bool IsOwnFormat(const ResourceEntry& resource) {
  return (resource.flags & ENTRY_WRITTEN) &&
         std::ranges::count(FORMAT_CLASSES, resource.resource_class) != 0;
}

void RenameFormats(PageStore& shadow, const NewIds& items) {
  CollectAndApply(shadow, ResourceEntry(), IsOwnFormat, [&](ResourceEntry& format) {
    format.name = items.OfDecimal(format.name);
    format.Put(shadow);
  });
}

void DropWithFormat(PageStore& shadow, ItemDefinition& item) {
  const auto is_its_format = [&](const ResourceEntry& resource) {
    return IsOwnFormat(resource) && resource.name == std::to_string(item.item_id);
  };
  CollectAndApply(shadow, ResourceEntry(), is_its_format,
                  [&](ResourceEntry& format) { DropEntry(shadow, format); });
  DropEntry(shadow, item);
}

// Another shadow may have committed its merge fields. Ours give way to those: under conflict names
// they would be ordinary fields, whose marks no later merge takes out.
void YieldMergeFields(ReconcileContext& context, NewIds& items) {
  const auto is_own = [](const ItemDefinition& item) {
    return (item.flags & ENTRY_WRITTEN) && IsMergeField(item.name, item.kind);
  };
  CollectAndApply(context.shadow, ItemDefinition(), is_own, [&](ItemDefinition& field) {
    ItemNameEntry masters(context.manager.GetLanguage());
    masters.SetFromDefinition(field);
    ItemNameEntry own = masters;
    masters.layer = BASE_LAYER;
    own.layer = SHADOW_LAYER;
    if (!masters.Find(context.master)) return;
    // This shadow has removed or renamed the master's field.
    if (own.Find(context.shadow) && (own.flags & ENTRY_HIDES)) return;

    items.Redirect(field.item_id, masters.item_id);
    DropWithFormat(context.shadow, field);
  });
}

}  // namespace

// The entries under names, and the index, are left to the later steps, which make them again.
void RenumberTakenIds(ReconcileContext& context) {
  const ShadowCounters first_free = CountersOfCommittedShadows(context.master);
  NewIds items;
  NewIds resources;
  YieldMergeFields(context, items);
  items.Assign(context, &LevelDefinition::level_id, ITEM_ID_COUNTER, first_free.item);
  items.Assign(context, &ItemDefinition::item_id, ITEM_ID_COUNTER, first_free.item);
  resources.Assign(context, &ResourceEntry::resource_id, RESOURCE_ID_COUNTER, first_free.resource);
  if (items.Empty() && resources.Empty()) return;

  // The older forms of the content refer to resources in ways that the engine does not know.
  if (!resources.Empty() && context.manager.FormatNumber() < NEWEST_FILE_FORMAT) {
    RaiseEngineError(Message::ALREADY_EXISTS);
  }

  RenameFormats(context.shadow, items);
  HitSetWriter positions;
  ApplyToAll(context.shadow, RecordEntry(context.manager.FormatNumber()), [&](RecordEntry& record) {
    if (Carries(record, CHANGED_LEVEL)) record.level_id = items.Of(record.level_id);
    RenumberGroups(context.shadow, record.hits.added, items);
    RenumberContent(context, record, items, resources);
    record.Put(context.shadow);
    positions.Add(record.tumbler);
  });
  context.stale_records = positions.Close();
}

}  // namespace kestrune::engine
