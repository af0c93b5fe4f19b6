// The requests on the table of named items (fields, highlighters, groups and the system's own),
// and the lookups of items that other requests use.
#pragma once

#include "engine/manager/content/content_sink.h"
#include "engine/manager/core/imanager.h"
#include "engine/manager/model/item_entries.h"

namespace kestrune::engine {

void feRemoveField(VirezuduManager& manager, protocol::ItemIdBlock& block);
void feGetFieldId(VirezuduManager& manager, protocol::GetFieldIdBlock& block);
void feReadField(VirezuduManager& manager, protocol::ReadFieldBlock& block);
void feEnumFields(VirezuduManager& manager, protocol::EnumFieldsBlock& block);
void feClaimFieldName(VirezuduManager& manager, protocol::ItemIdBlock& block);
void feGetFieldName(VirezuduManager& manager, protocol::GetFieldNameBlock& block);
void feAddField(VirezuduManager& manager, protocol::AddFieldBlock& block);
void feWriteField(VirezuduManager& manager, protocol::WriteFieldBlock& block);
void feRenameField(VirezuduManager& manager, protocol::RenameFieldBlock& block);
void feParseFieldValue(VirezuduManager& manager, protocol::ParseFieldValueBlock& block);
void feFindFieldValue(VirezuduManager& manager, protocol::FindFieldValueBlock& block);

// These two bind `definition` to the language.
bool FindItemById(const VirezuduManager& manager, uint32_t item_id, ItemDefinition& definition);
bool FindItemByName(const VirezuduManager& manager, std::string_view name, uint16_t kind,
                    ItemDefinition& definition);
void ClaimItemName(VirezuduManager& manager, std::string_view name, uint16_t kind);

// With its present name and picture. Raises "not found" at `missing`.
ItemDefinition RequiredItem(const VirezuduManager& manager, uint32_t item_id, Site missing);

// What a ContentScanner needs to know. The ID is 0 if the item has been removed.
uint32_t WholeTextItemId(const VirezuduManager& manager);
ItemIndexing IndexingOf(const VirezuduManager& manager, uint32_t item_id);

// Gives the item a new ID, and writes its definition and its name, which must be free.
void AddItem(VirezuduManager& manager, ItemDefinition& definition);

// Takes the definition and its name out of the view.
void RemoveItem(VirezuduManager& manager, ItemDefinition& definition);

// The records that carry an item; none for an item that does not exist.
HitSet GetItemHits(VirezuduManager& manager, uint32_t item_id);
HitSet GetWholeTextHits(VirezuduManager& manager);
HitSet FindItemsHits(VirezuduManager& manager, std::string_view pattern, uint16_t kind);

}  // namespace kestrune::engine
