// Phrases and proximity. The index knows which records hold all the words of a phrase, but not
// where: so those records are read again.
#pragma once

#include <cstdint>
#include <span>

#include "engine/manager/hits/hit_set.h"
#include "engine/manager/query/phrase.h"

namespace kestrune::engine {

class VirezuduManager;

// The positions of `operand` whose records hold the phrase.
// `nodes` are the nodes that the phrase node counts as its group, in list order.
// When the manager's cancel flag is set, the records found so far are the result.
HitSet TextScanMatch(VirezuduManager& manager, HitSet operand, std::span<const PhraseNode> nodes,
                     uint32_t distance, bool ordered);

}  // namespace kestrune::engine
