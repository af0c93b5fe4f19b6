// The table of named items: fields, highlighters, groups and the system's own.
#include "engine/manager/objects/fields.h"

#include <vector>

#include "engine/manager/content/content_sink.h"
#include "engine/manager/model/key_matchers.h"
#include "engine/manager/model/record_entries.h"
#include "engine/manager/objects/content_index_sink.h"
#include "engine/protocol/wildcard.h"

namespace kestrune::engine {
namespace {

// Takes the contents of `records` out of the index, or enters them.
void ChangeIndexOf(VirezuduManager& manager, HitSet records, HitChange change) {
  while (const auto position = records.Next()) {
    RecordEntry record(manager.FormatNumber(), *position);
    if (!manager.FindEntryPart(record, CHANGED_CONTENT)) continue;
    const IndexedContent content{manager.Layer(record.layer), record.content};
    if (change == HitChange::ADD) {
      ReindexRecord(manager, *position, {}, content);
    } else {
      ReindexRecord(manager, *position, content, {});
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
  if (!manager.FindEntryFrom(BASE_LAYER, name)) return std::nullopt;
  return name.item_id;
}

void WriteItemName(VirezuduManager& manager, const ItemDefinition& item) {
  ItemNameEntry name = NameEntryOf(manager, item);
  name.hidden_id = BottomItemOf(manager, name).value_or(0);
  manager.WriteEntry(name);
}

}  // namespace

bool FindItemById(const VirezuduManager& manager, uint32_t item_id, ItemDefinition& definition) {
  definition.Bind(manager.GetLanguage());
  definition.item_id = item_id;
  return manager.FindEntry(definition);
}

ItemDefinition RequiredItem(const VirezuduManager& manager, uint32_t item_id, Site missing) {
  ItemDefinition item;
  if (!FindItemById(manager, item_id, item)) Raise(Message::NOT_FOUND, missing);
  const ItemDefinition named = manager.VersionWithPart(item, CHANGED_NAME);
  item.name = named.name;
  item.kind = named.kind;
  item.picture = manager.VersionWithPart(item, CHANGED_PICTURE).picture;
  return item;
}

bool FindItemByName(const VirezuduManager& manager, std::string_view name, uint16_t kind,
                    ItemDefinition& definition) {
  if (name.size() > NameKey::MAX_LENGTH) return false;
  ItemNameEntry entry(manager.GetLanguage());
  entry.kind = kind;
  entry.name.Set(name);
  return manager.FindEntry(entry) && FindItemById(manager, entry.item_id, definition);
}

void ClaimItemName(VirezuduManager& manager, std::string_view name, uint16_t kind) {
  ItemNameClaim claim(kind, manager.GetLanguage().ToLower(name));
  manager.TakeClaim(claim);
}

void AddItem(VirezuduManager& manager, ItemDefinition& definition) {
  definition.item_id = manager.NextCounterValue(ITEM_ID_COUNTER);
  manager.WriteEntry(definition);
  WriteItemName(manager, definition);
}

namespace {

// Turns the item's name entry into a deletion marker that tells whose name it was.
void RewriteItemName(VirezuduManager& manager, const ItemDefinition& definition) {
  ItemNameEntry name = NameEntryOf(manager, manager.VersionWithPart(definition, CHANGED_NAME));
  const uint32_t hidden_id = BottomItemOf(manager, name).value_or(definition.item_id);
  manager.RemoveEntry(name, [&] { name.hidden_id = hidden_id; });
}

}  // namespace

void RemoveItem(VirezuduManager& manager, ItemDefinition& definition) {
  RewriteItemName(manager, definition);
  manager.RemoveEntry(definition);
}

uint32_t WholeTextItemId(const VirezuduManager& manager) {
  ItemDefinition item;
  return FindItemByName(manager, WHOLE_TEXT_ITEM_NAME, protocol::ITEM_WHOLE_TEXT, item)
             ? item.item_id
             : 0;
}

ItemIndexing IndexingOf(const VirezuduManager& manager, uint32_t item_id) {
  ItemDefinition item;
  if (!FindItemById(manager, item_id, item)) return {};
  return {item.value_type, item.index_options};
}

HitSet GetItemHits(VirezuduManager& manager, uint32_t item_id) {
  ItemDefinition item;
  return FindItemById(manager, item_id, item) ? manager.ReadEntryHits(std::move(item)) : HitSet();
}

HitSet GetWholeTextHits(VirezuduManager& manager) {
  return FindItemsHits(manager, WHOLE_TEXT_ITEM_NAME, protocol::ITEM_WHOLE_TEXT);
}

HitSet FindItemsHits(VirezuduManager& manager, std::string_view pattern, uint16_t kind) {
  if (!protocol::HasWildcard(pattern)) {
    ItemDefinition item;
    return FindItemByName(manager, pattern, kind, item) ? manager.ReadEntryHits(std::move(item))
                                                        : HitSet();
  }

  std::vector<HitSet> hits;
  FieldNameMatcher matcher(NamePattern(manager.GetLanguage(), pattern, kind),
                           FieldNameMatcher::ANY_VALUE_TYPE,
                           [&](const ItemNameEntry& match, int32_t) {
                             hits.push_back(GetItemHits(manager, match.item_id));
                             return manager.Cancelled();
                           });
  manager.Pending().Write();  // Now, and not while the walk has pages of the top layer pinned.
  ItemNameEntry name;
  name.kind = kind;
  name.name.key = matcher.Pattern().PrefixKey();
  manager.SeekAndStep(name, matcher, 0, true);
  return UnionHitSets(std::move(hits));
}

void feAddField(VirezuduManager& manager, protocol::AddFieldBlock& block) {
  const std::string_view name = NameArgument(block.name);
  ClaimItemName(manager, name, block.kind);
  manager.RefreshLayerCaches();
  if (ItemDefinition namesake; FindItemByName(manager, name, block.kind, namesake)) {
    Raise(Message::ALREADY_EXISTS, Site{43});
  }

  ItemDefinition item(manager.GetLanguage());
  item.name = name;
  item.kind = block.kind;
  item.value_type = block.value_type;
  item.index_options = block.index_options;
  item.CompilePicture(TextArgument(block.picture));
  AddItem(manager, item);
  block.item_id = item.item_id;
}

void feRemoveField(VirezuduManager& manager, protocol::ItemIdBlock& block) {
  manager.RefreshLayerCaches();
  ItemDefinition item = RequiredItem(manager, block.item_id, Site{79});
  ClaimItemName(manager, item.name, item.kind);
  RemoveItem(manager, item);
}

void feRenameField(VirezuduManager& manager, protocol::RenameFieldBlock& block) {
  const std::string_view old_name = NameArgument(block.old_name);
  const std::string_view new_name = NameArgument(block.new_name);
  ClaimItemName(manager, new_name, block.new_kind);
  ClaimItemName(manager, old_name, block.old_kind);
  manager.RefreshLayerCaches();

  ItemDefinition item;
  if (!FindItemByName(manager, old_name, block.old_kind, item))
    Raise(Message::NOT_FOUND, Site{114});
  ItemDefinition namesake;
  if (FindItemByName(manager, new_name, block.new_kind, namesake) &&
      namesake.item_id != item.item_id) {
    Raise(Message::ALREADY_EXISTS, Site{121});
  }

  RewriteItemName(manager, item);
  manager.ChangeEntry(item, CHANGED_NAME, [&] {
    item.name = new_name;
    item.kind = block.new_kind;
  });
  WriteItemName(manager, item);
}

void feWriteField(VirezuduManager& manager, protocol::WriteFieldBlock& block) {
  ItemDefinition item = RequiredItem(manager, block.item_id, Site{305});
  // Dates are indexed as the picture reads them, so they leave by the old one and return by the
  // new.
  const HitSet records =
      item.value_type == protocol::VALUE_DATE ? GetItemHits(manager, item.item_id) : HitSet();
  ChangeIndexOf(manager, records, HitChange::REMOVE);
  manager.ChangeEntry(item, CHANGED_PICTURE,
                      [&] { item.CompilePicture(TextArgument(block.picture)); });
  ChangeIndexOf(manager, records, HitChange::ADD);
}

void feClaimFieldName(VirezuduManager& manager, protocol::ItemIdBlock& block) {
  manager.RefreshLayerCaches();
  ItemDefinition item;
  if (!FindItemById(manager, block.item_id, item)) Throw(IMPOSSIBLE_ARGUMENT);
  item = manager.VersionWithPart(item, CHANGED_NAME);
  ClaimItemName(manager, item.name, item.kind);
}

void feGetFieldId(VirezuduManager& manager, protocol::GetFieldIdBlock& block) {
  ItemDefinition item;
  if (!FindItemByName(manager, TextArgument(block.name), block.kind, item)) {
    Raise(Message::NOT_FOUND, Site{162});
  }
  block.item_id = item.item_id;
}

void feReadField(VirezuduManager& manager, protocol::ReadFieldBlock& block) {
  const ItemDefinition item = RequiredItem(manager, block.item_id, Site{175});
  block.value_type = item.value_type;
  block.index_options = item.index_options;
  if (block.picture) CopyText(item.PictureText(), block.picture);
}

void feGetFieldName(VirezuduManager& manager, protocol::GetFieldNameBlock& block) {
  const ItemDefinition item = RequiredItem(manager, block.item_id, Site{265});
  block.kind = item.kind;
  CopyText(item.name, block.name);
}

void feParseFieldValue(VirezuduManager& manager, protocol::ParseFieldValueBlock& block) {
  const ItemDefinition item = RequiredItem(manager, block.item_id, Site{280});
  protocol::FieldValue& value = Required(block.value);
  value.value_type = item.value_type;
  if (item.value_type == protocol::VALUE_NUMBER) {
    value.number = item.ParseNumberValue(TextArgument(block.text));
  } else if (item.HasInt32Values()) {
    value.integer = item.ParseInt32Value(TextArgument(block.text));
  }
}

void feFindFieldValue(VirezuduManager& manager, protocol::FindFieldValueBlock& block) {
  const ItemDefinition item = RequiredItem(manager, block.item_id, Site{324});
  if (item.value_type != protocol::VALUE_TEXT) Raise(Message::NOT_FOUND, Site{340});

  // An entry may outlive its last hit, so it is the hits that tell.
  FieldWordEntry word(item.item_id, manager.GetLanguage().NormaliseWord(TextArgument(block.text)));
  if (manager.ReadEntryHits(std::move(word)).Empty()) Raise(Message::NOT_FOUND, Site{335});
}

void feEnumFields(VirezuduManager& manager, protocol::EnumFieldsBlock& block) {
  const protocol::FieldCallback callback = Required(block.callback);
  const auto report = [&](const ItemNameEntry& match, int32_t index) {
    return callback(match.name.Get().c_str(), match.kind - protocol::ITEM_KIND_OFFSET,
                    match.item_id, static_cast<uint16_t>(index), block.user_value) != 0;
  };
  FieldNameMatcher matcher(
      NamePattern(manager.GetLanguage(), TextArgument(block.pattern), block.kind), block.value_type,
      report);

  ItemNameEntry name(manager.GetLanguage());
  name.kind = block.kind;
  name.name.key = matcher.Pattern().StartKey(block.start);
  block.steps = manager.Enumerate(name, matcher, block.steps, block.forward != 0);
}

}  // namespace kestrune::engine
