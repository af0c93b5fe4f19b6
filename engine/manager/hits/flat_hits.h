// A short cut for hit lists whose positions all have one component, as in any infobase that was
// written from front to back. Such a list is a series of intervals. What a list holds next cannot
// be predicted, so the loops here do not branch on it.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/manager/hits/hit_set.h"

namespace kestrune::engine {

// Both answer nothing for a list that is not flat, or is damaged: that is a HitCursor's work.

std::optional<uint32_t> CountFlatHits(ByteView coded);

// `op` is QN_AND, QN_OR, or QN_NOT for `a` minus `b`. Neither set is empty. Both then know their
// counts.
std::optional<HitSet> CombineFlatHits(protocol::QueryNodeType op, const HitSet& a, const HitSet& b);

// The union of two lists where `b` begins beyond the successor of the last position of `a`, as the
// hits of new records do: the bytes of `a` as they are, and then `b`. Neither list is empty.
std::optional<HitSet> AppendFlatHits(ByteView a, ByteView b);

}  // namespace kestrune::engine
