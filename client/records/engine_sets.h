// The requests about the engine's sets that both sets and views send. Positions count from 0; a
// `hits` set may be null. All of them throw.
#pragma once

#include "client/core/virezudu_handle.h"

namespace kestrune::client {

EngineSet NewEmptySet(VirezuduHandle& infobase);
EngineSet NewUniverseSet(VirezuduHandle& infobase);

// The headings of the first `depth` levels; with `hits`, only those above one of its records.
EngineSet NewHeadingSet(VirezuduHandle& infobase, uint32_t depth,
                        protocol::EngineObjectHandle* hits);

uint32_t CountSet(protocol::EngineObjectHandle* set);
protocol::RecordPath PathInSet(protocol::EngineObjectHandle* set, uint32_t position);

// Where a search for a record came to rest: KBX_FOUND, KBX_NEXT_AFTER or KBX_ALL_BEFORE.
struct SetPlace {
  uint32_t position;
  int comparison;
};
SetPlace LocateInSet(protocol::EngineObjectHandle* set, const protocol::RecordPath& path);
SetPlace MapBetweenSets(protocol::EngineObjectHandle* from, uint32_t position,
                        protocol::EngineObjectHandle* to);

void AddBranch(protocol::EngineObjectHandle* set, const protocol::RecordPath& heading,
               bool all_descendants, protocol::EngineObjectHandle* hits);
void RemoveBranch(protocol::EngineObjectHandle* set, const protocol::RecordPath& heading);
uint32_t CountBranch(protocol::EngineObjectHandle* set, const protocol::RecordPath& heading);

// A KBX_BRANCH_ state.
int BranchState(protocol::EngineObjectHandle* set, const protocol::RecordPath& heading,
                protocol::EngineObjectHandle* hits);

}  // namespace kestrune::client
