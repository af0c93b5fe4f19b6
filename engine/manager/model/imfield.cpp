// imfield: the table of named items: fields, highlighters, groups and the system's own.
#include <vector>

#include "engine/manager/content/content_sink.h"
#include "engine/manager/entry/imanager.h"
#include "engine/manager/model/key_matchers.h"
#include "engine/manager/model/record_entries.h"
#include "engine/protocol/wildcard.h"

namespace kestrune::engine {
namespace {

// Takes the contents of `records` out of the index, or enters them.
void ChangeIndexOf(VirezuduManager& manager, HitSet records, HitChange change) {
  while (const auto position = records.Next()) {
    RecordEntry record(*position);
    // The content may lie in a lower layer than the newest version of the record, so that part is
    // looked up by itself and read from the layer that holds it. A record without such a part is
    // passed over.
    if (!manager.FindEntryPart(record, CHANGED_CONTENT)) continue;
    const IndexedContent content{manager.Layer(record.layer), record.content};
    if (change == HitChange::ADD) {
      manager.ReindexRecord(*position, {}, content);
    } else {
      manager.ReindexRecord(*position, content, {});
    }
  }
}

ItemNameEntry NameEntryOf(const VirezuduManager& manager, const ItemDefinition& item) {
  ItemNameEntry entry(manager.GetLanguage());
  entry.SetFromDefinition(item);
  return entry;
}

// The item that the bottom layer knows under this name. A reconcile follows it when the master
// has renamed that item since.
std::optional<uint32_t> BottomItemOf(const VirezuduManager& manager, ItemNameEntry name) {
  // `name` is a copy, since a find overwrites the entry it is given; the caller's entry keeps its
  // own item_id.
  if (!manager.FindEntryFrom(BASE_LAYER, name)) return std::nullopt;
  return name.item_id;
}

void WriteItemName(VirezuduManager& manager, const ItemDefinition& item) {
  ItemNameEntry name = NameEntryOf(manager, item);
  // 0 says that the bottom layer does not know the name.
  name.hidden_id = BottomItemOf(manager, name).value_or(0);
  manager.WriteEntry(name);
}

}  // namespace

bool VirezuduManager::FindItemById(uint32_t item_id, ItemDefinition& definition) const {
  definition.Bind(GetLanguage());
  definition.item_id = item_id;
  return FindEntry(definition);
}

ItemDefinition VirezuduManager::RequiredItem(uint32_t item_id, Site missing) const {
  ItemDefinition item;
  if (!FindItemById(item_id, item)) Raise(Message::NOT_FOUND, missing);
  // The newest version need not carry its own name or picture. If one layer renames the item and a
  // higher one changes only the picture, the name and kind come from the first and the picture
  // from the second.
  const ItemDefinition named = VersionWithPart(item, CHANGED_NAME);
  item.name = named.name;
  item.kind = named.kind;
  item.picture = VersionWithPart(item, CHANGED_PICTURE).picture;
  return item;
}

bool VirezuduManager::FindItemByName(std::string_view name, uint16_t kind,
                                     ItemDefinition& definition) const {
  if (name.size() > NameKey::MAX_LENGTH) return false;
  ItemNameEntry entry(GetLanguage());
  entry.kind = kind;
  entry.name.Set(name);
  // Two lookups: the name gives the item's number, and the number its definition. What is found
  // may be an amendment; RequiredItem is what gathers the parts.
  return FindEntry(entry) && FindItemById(entry.item_id, definition);
}

void VirezuduManager::ClaimItemName(std::string_view name, uint16_t kind) {
  // Lower case, so that Title and TITLE compete for one claim.
  ItemNameClaim claim(kind, GetLanguage().ToLower(name));
  TakeClaim(claim);
}

void VirezuduManager::AddItem(ItemDefinition& definition) {
  definition.item_id = NextCounterValue(ITEM_ID_COUNTER);
  WriteEntry(definition);
  WriteItemName(*this, definition);
}

// Takes the item's current name out of the name table; writing a new one is left to the caller.
// hidden_id becomes the item that the bottom layer has under the name, or this item if it has
// none.
void VirezuduManager::RewriteItemName(const ItemDefinition& definition) {
  ItemNameEntry name = NameEntryOf(*this, VersionWithPart(definition, CHANGED_NAME));
  const uint32_t hidden_id = BottomItemOf(*this, name).value_or(definition.item_id);
  RemoveEntry(name, [&] { name.hidden_id = hidden_id; });
}

void VirezuduManager::RemoveItem(ItemDefinition& definition) {
  // The name goes first: it is looked up through the item's own entries, which the next step
  // removes.
  RewriteItemName(definition);
  RemoveEntry(definition);
}

uint32_t VirezuduManager::WholeTextItemId() const {
  ItemDefinition item;
  return FindItemByName(WHOLE_TEXT_ITEM_NAME, protocol::ITEM_WHOLE_TEXT, item) ? item.item_id : 0;
}

ItemIndexing VirezuduManager::IndexingOf(uint32_t item_id) const {
  ItemDefinition item;
  if (!FindItemById(item_id, item)) return {};
  return {item.value_type, item.index_options};
}

HitSet VirezuduManager::GetItemHits(uint32_t item_id) {
  ItemDefinition item;
  return FindItemById(item_id, item) ? ReadEntryHits(std::move(item)) : HitSet();
}

HitSet VirezuduManager::GetWholeTextHits() {
  return FindItemsHits(WHOLE_TEXT_ITEM_NAME, protocol::ITEM_WHOLE_TEXT);
}

HitSet VirezuduManager::FindItemsHits(std::string_view pattern, uint16_t kind) {
  if (!protocol::HasWildcard(pattern)) {
    ItemDefinition item;
    return FindItemByName(pattern, kind, item) ? ReadEntryHits(std::move(item)) : HitSet();
  }

  std::vector<HitSet> hits;
  // Several fields may match, so their hits are gathered one set at a time and joined at the end,
  // where a position found in two fields counts once. A true answer stops the walk.
  FieldNameMatcher matcher(NamePattern(GetLanguage(), pattern, kind),
                           FieldNameMatcher::ANY_VALUE_TYPE,
                           [&](const ItemNameEntry& match, int32_t) {
                             hits.push_back(GetItemHits(match.item_id));
                             return Cancelled();
                           });
  WritePendingHits();  // Now, and not while the walk has pages of the top layer pinned.
  ItemNameEntry name;
  name.kind = kind;
  name.name.key = matcher.Pattern().PrefixKey();
  SeekAndStep(name, matcher, 0, true);
  return UnionHitSets(std::move(hits));
}

void VirezuduManager::feAddField(protocol::AddFieldBlock& block) {
  const std::string_view name = NameArgument(block.name);
  // Claim, refresh, then look: if the look came first, another user could add the same name
  // between it and the write.
  ClaimItemName(name, block.kind);
  RefreshLayerCaches();
  if (ItemDefinition namesake; FindItemByName(name, block.kind, namesake)) {
    Raise(Message::ALREADY_EXISTS, Site{43});
  }

  ItemDefinition item(GetLanguage());
  item.name = name;
  item.kind = block.kind;
  item.value_type = block.value_type;
  item.index_options = block.index_options;
  item.CompilePicture(TextArgument(block.picture));
  AddItem(item);
  block.item_id = item.item_id;
}

void VirezuduManager::feRemoveField(protocol::ItemIdBlock& block) {
  RefreshLayerCaches();
  // Here the claim must follow the lookup, since only the item tells its name.
  ItemDefinition item = RequiredItem(block.item_id, Site{79});
  ClaimItemName(item.name, item.kind);
  RemoveItem(item);
}

void VirezuduManager::feRenameField(protocol::RenameFieldBlock& block) {
  const std::string_view old_name = NameArgument(block.old_name);
  const std::string_view new_name = NameArgument(block.new_name);
  // Both names are claimed before the checks, so that what the checks find still holds when the
  // entries are written.
  ClaimItemName(new_name, block.new_kind);
  ClaimItemName(old_name, block.old_kind);
  RefreshLayerCaches();

  ItemDefinition item;
  if (!FindItemByName(old_name, block.old_kind, item)) Raise(Message::NOT_FOUND, Site{114});
  ItemDefinition namesake;
  // The item may find itself under the new name, as when both names are equal; only another item
  // there is a clash.
  if (FindItemByName(new_name, block.new_kind, namesake) && namesake.item_id != item.item_id) {
    Raise(Message::ALREADY_EXISTS, Site{121});
  }

  // The old name must go while the definition still has it, because the key to remove is built
  // from the definition. The new name is written once the definition has changed.
  RewriteItemName(item);
  ChangeEntry(item, CHANGED_NAME, [&] {
    item.name = new_name;
    item.kind = block.new_kind;
  });
  WriteItemName(*this, item);
}

void VirezuduManager::feWriteField(protocol::WriteFieldBlock& block) {
  ItemDefinition item = RequiredItem(block.item_id, Site{305});
  // Dates are indexed as the picture reads them, so they leave by the old one and return by the
  // new.
  const HitSet records =
      item.value_type == protocol::VALUE_DATE ? GetItemHits(item.item_id) : HitSet();
  // For fields other than dates the set is empty and both passes do nothing. It is read before the
  // change, so that both passes visit the same records.
  ChangeIndexOf(*this, records, HitChange::REMOVE);
  ChangeEntry(item, CHANGED_PICTURE, [&] { item.CompilePicture(TextArgument(block.picture)); });
  ChangeIndexOf(*this, records, HitChange::ADD);
}

void VirezuduManager::feClaimFieldName(protocol::ItemIdBlock& block) {
  RefreshLayerCaches();
  ItemDefinition item;
  if (!FindItemById(block.item_id, item)) Throw(IMPOSSIBLE_ARGUMENT);
  // The newest version may have amended other parts only, and the claim needs the current name.
  item = VersionWithPart(item, CHANGED_NAME);
  ClaimItemName(item.name, item.kind);
}

void VirezuduManager::feGetFieldId(protocol::GetFieldIdBlock& block) {
  ItemDefinition item;
  if (!FindItemByName(TextArgument(block.name), block.kind, item)) {
    Raise(Message::NOT_FOUND, Site{162});
  }
  block.item_id = item.item_id;
}

void VirezuduManager::feReadField(protocol::ReadFieldBlock& block) {
  const ItemDefinition item = RequiredItem(block.item_id, Site{175});
  block.value_type = item.value_type;
  block.index_options = item.index_options;
  if (block.picture) CopyText(item.PictureText(), block.picture);
}

void VirezuduManager::feGetFieldName(protocol::GetFieldNameBlock& block) {
  const ItemDefinition item = RequiredItem(block.item_id, Site{265});
  block.kind = item.kind;
  CopyText(item.name, block.name);
}

void VirezuduManager::feParseFieldValue(protocol::ParseFieldValueBlock& block) {
  const ItemDefinition item = RequiredItem(block.item_id, Site{280});
  protocol::FieldValue& value = Required(block.value);
  // The type tells the caller which member is filled; a type that is neither a number nor held as
  // an int32 leaves both as they were.
  value.value_type = item.value_type;
  if (item.value_type == protocol::VALUE_NUMBER) {
    value.number = item.ParseNumberValue(TextArgument(block.text));
  } else if (item.HasInt32Values()) {
    value.integer = item.ParseInt32Value(TextArgument(block.text));
  }
}

void VirezuduManager::feFindFieldValue(protocol::FindFieldValueBlock& block) {
  const ItemDefinition item = RequiredItem(block.item_id, Site{324});
  // Only text fields are searched for words; any other type gets the same message, from its own
  // site.
  if (item.value_type != protocol::VALUE_TEXT) Raise(Message::NOT_FOUND, Site{340});

  // An entry may outlive its last hit, so it is the hits that tell.
  FieldWordEntry word(item.item_id, GetLanguage().NormaliseWord(TextArgument(block.text)));
  if (ReadEntryHits(std::move(word)).Empty()) Raise(Message::NOT_FOUND, Site{335});
}

void VirezuduManager::feEnumFields(protocol::EnumFieldsBlock& block) {
  const protocol::FieldCallback callback = Required(block.callback);
  // The callback gets the kind without ITEM_KIND_OFFSET, while the search key keeps the kind as
  // the request gave it. A result other than 0 ends the walk.
  const auto report = [&](const ItemNameEntry& match, int32_t index) {
    return callback(match.name.Get().c_str(), match.kind - protocol::ITEM_KIND_OFFSET,
                    match.item_id, static_cast<uint16_t>(index), block.user_value) != 0;
  };
  FieldNameMatcher matcher(NamePattern(GetLanguage(), TextArgument(block.pattern), block.kind),
                           block.value_type, report);

  ItemNameEntry name(GetLanguage());
  name.kind = block.kind;
  name.name.key = matcher.Pattern().StartKey(block.start);
  // `steps` goes in as the number asked for and comes back as what Enumerate returns; `start` has
  // already set where the walk begins.
  block.steps = Enumerate(name, matcher, block.steps, block.forward != 0);
}

}  // namespace kestrune::engine
