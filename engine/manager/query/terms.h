// The requests that walk the terms of the index, and the lookups of terms that queries make.
#pragma once

#include "engine/manager/core/imanager.h"
#include "engine/manager/model/item_entries.h"

namespace kestrune::engine {

void feEnumFieldTerms(VirezuduManager& manager, protocol::EnumTermsBlock& block);
void feEnumWordTerms(VirezuduManager& manager, protocol::EnumTermsBlock& block);

// Lookups for queries. A text may hold wildcards, and "\*" and "\?" for those characters
// themselves. Whatever does not exist has no hits; a cancelled scan answers what it has.
HitSet FindTermListHits(VirezuduManager& manager, uint32_t item_id, std::string_view terms);
HitSet FindFieldTermHits(VirezuduManager& manager, uint32_t item_id, std::string_view text,
                         protocol::QueryNodeType comparison);
HitSet FindTextTermHits(VirezuduManager& manager, uint32_t item_id, std::string_view text,
                        protocol::QueryNodeType comparison);
HitSet FindLongTermHits(VirezuduManager& manager, const ItemDefinition& item, std::string_view text,
                        protocol::QueryNodeType comparison);
HitSet FindNumberTermHits(VirezuduManager& manager, const ItemDefinition& item,
                          std::string_view text, protocol::QueryNodeType comparison);
// The records in those units of the level whose heading compares so with the text.
HitSet FindTermUnitHits(VirezuduManager& manager, uint32_t level_id, std::string_view text,
                        protocol::QueryNodeType comparison);

}  // namespace kestrune::engine
