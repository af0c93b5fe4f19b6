// The reconcile of levels, items and resources, and of their names.
#include "engine/manager/model/item_entries.h"
#include "engine/manager/model/level_entries.h"
#include "engine/manager/model/resource_entries.h"
#include "engine/manager/objects/levels.h"
#include "engine/manager/shadow/conflict_name.h"
#include "engine/manager/shadow/reconcile.h"
#include "engine/manager/shadow/reconcile_sorter.h"

namespace kestrune::engine {
namespace {

template <typename Entry>
std::optional<Entry> MastersVersion(const ReconcileContext& context, Entry entry) {
  entry.layer = BASE_LAYER;
  if (!entry.Find(context.master)) return std::nullopt;
  return entry;
}

// An amendment repeats the parts that it does not change, and those may be out of date.
void RepeatMaster(LevelDefinition& level, const LevelDefinition& master) {
  if (!Carries(level, CHANGED_NAME)) level.name = master.name;
}

void RepeatMaster(ItemDefinition& item, const ItemDefinition& master) {
  if (!Carries(item, CHANGED_PICTURE)) item.picture = master.picture;
  if (Carries(item, CHANGED_NAME)) return;
  item.name = master.name;
  item.kind = master.kind;
}

void RepeatMaster(ResourceEntry& resource, const ResourceEntry& master) {
  if (!Carries(resource, CHANGED_DATA)) {
    resource.size = master.size;
    resource.compressed = master.compressed;
  }
  if (Carries(resource, CHANGED_NAME)) return;
  resource.name = master.name;
  resource.resource_class = master.resource_class;
}

// Whether the master lost the item's definition to damage rather than removed it: its name still
// leads there. The shadow's copy is then all that is left of the item, and it stays.
bool IsLostInMaster(const ReconcileContext& context, const ItemDefinition& item) {
  ItemNameEntry name(context.manager.GetLanguage());
  name.SetFromDefinition(item);
  name.layer = BASE_LAYER;
  return name.Find(context.master) && name.item_id == item.item_id;
}

bool IsLostInMaster(const ReconcileContext&, const LevelDefinition&) { return false; }
bool IsLostInMaster(const ReconcileContext&, const ResourceEntry&) { return false; }

// A change to something that the master has removed goes with it.
template <typename Definition>
void RebaseChanges(ReconcileContext& context) {
  const auto is_change = [](const Definition& entry) { return !(entry.flags & ENTRY_WRITTEN); };
  CollectAndApply(context.shadow, Definition(), is_change, [&](Definition& change) {
    const auto master = MastersVersion(context, change);
    if (!master && IsLostInMaster(context, change)) return;
    if (!master) return DropEntry(context.shadow, change);
    RepeatMaster(change, *master);
    change.Put(context.shadow);
  });
}

// ---- Levels ----

template <typename Test>
bool HasRival(const VirezuduManager& manager, const LevelDefinition& level, Test clashes) {
  bool found = false;
  ForEachLevel(manager, "*", [&](const LevelDefinition& other, int32_t) {
    return found = other.level_id != level.level_id && clashes(other);
  });
  return found;
}

void ResolveLevelClashes(ReconcileContext& context, LevelDefinition& level) {
  const VirezuduManager& manager = context.manager;
  const auto name_is_taken = [&] {
    return HasRival(manager, level, [&](const LevelDefinition& other) {
      return manager.GetLanguage().CompareNoCase(other.name, level.name) == 0;
    });
  };
  const auto same_place = [&](const LevelDefinition& other) { return other.order == level.order; };

  level.Delete(context.shadow);
  if (name_is_taken()) ChooseFreeName(level.name, name_is_taken);
  if ((level.flags & ENTRY_WRITTEN) && HasRival(manager, level, same_place)) {
    const Tumbler next = NextLevelPosition(manager, level.order);
    level.order = next.IsEmpty() ? Tumbler::Next(level.order) : Tumbler::Between(level.order, next);
  }
  level.Insert(context.shadow);
}

// ---- The names of items and resources ----

ItemNameEntry NameOf(const ReconcileContext& context, const ItemDefinition& item) {
  ItemNameEntry name(context.manager.GetLanguage());
  name.SetFromDefinition(item);
  return name;
}

ResourceNameEntry NameOf(const ReconcileContext& context, const ResourceEntry& resource) {
  ResourceNameEntry name(context.manager.GetLanguage());
  name.SetFromResource(resource);
  return name;
}

uint32_t IdOf(const ItemNameEntry& name) { return name.item_id; }
uint32_t IdOf(const ResourceNameEntry& name) { return name.resource_id; }

// False, with nothing done, when the name is taken.
template <typename Definition>
bool EnterName(ReconcileContext& context, const Definition& definition) {
  auto name = NameOf(context, definition);
  if (auto holder = name; context.manager.FindEntry(holder)) return false;
  if (const auto hidden = MastersVersion(context, name)) name.hidden_id = IdOf(*hidden);
  context.manager.WriteEntry(name);
  return true;
}

// A shadow's name entries follow from its definitions, so they are simply made again.
template <typename Definition, typename Name>
void RebuildNames(ReconcileContext& context) {
  DropAllEntries(context.shadow, Name());

  const auto gives_up_name = [](const Definition& entry) {
    return !(entry.flags & ENTRY_WRITTEN) && (entry.flags & (ENTRY_HIDES | CHANGED_NAME));
  };
  CollectAndApply(context.shadow, Definition(), gives_up_name, [&](const Definition& change) {
    Name name = NameOf(context, MastersVersion(context, change).value());
    context.manager.RemoveEntry(name, [&] { name.hidden_id = IdOf(name); });
  });

  // Those that can keep their names go first, so that no new name takes one of them.
  const auto clashes = [&](const Definition& entry) {
    return Carries(entry, CHANGED_NAME) && !EnterName(context, entry);
  };
  CollectAndApply(context.shadow, Definition(), clashes, [&](Definition& definition) {
    ChooseFreeName(definition.name, [&] {
      return MastersVersion(context, NameOf(context, definition)) ||
             !EnterName(context, definition);
    });
    definition.Put(context.shadow);
  });
}

}  // namespace

void ReconcileLevels(ReconcileContext& context) {
  RebaseChanges<LevelDefinition>(context);
  CollectAndApply(
      context.shadow, LevelDefinition(),
      [](const LevelDefinition& level) { return Carries(level, CHANGED_NAME); },
      [&](LevelDefinition& level) { ResolveLevelClashes(context, level); });

  size_t count = 0;
  ForEachLevel(context.manager, "*", [&](auto&, int32_t) { return ++count > MAX_LEVELS; });
  if (count > MAX_LEVELS) RaiseEngineError(Message::TOO_MANY_LEVELS);
}

void ReconcileItemDefinitions(ReconcileContext& context) { RebaseChanges<ItemDefinition>(context); }

void ReconcileItemNames(ReconcileContext& context) {
  RebuildNames<ItemDefinition, ItemNameEntry>(context);
}

void ReconcileResources(ReconcileContext& context) { RebaseChanges<ResourceEntry>(context); }

void ReconcileResourceNames(ReconcileContext& context) {
  RebuildNames<ResourceEntry, ResourceNameEntry>(context);
}

}  // namespace kestrune::engine
