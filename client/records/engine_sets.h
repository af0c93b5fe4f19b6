// The requests about the engine's sets that both sets and views send. Positions count from 0; a
// `hits` set may be null. All of them throw.
#pragma once

#include "client/core/virezudu_handle.h"

namespace kestrune::client {

EngineSet NewEmptySet(VirezuduHandle& infobase);
EngineSet NewUniverseSet(VirezuduHandle& infobase);

// The headings of the first `depth` levels; with `hits`, only those above one of its records.
EngineSet NewHeadingSet(VirezuduHandle& infobase, uint32_t depth, EngineObjectHandle* hits);

uint32_t CountSet(EngineObjectHandle* set);
RecordPath PathInSet(EngineObjectHandle* set, uint32_t position);

// Where a search for a record came to rest: KBX_FOUND, KBX_NEXT_AFTER or KBX_ALL_BEFORE.
struct SetPlace {
  uint32_t position;
  int comparison;
};
SetPlace LocateInSet(EngineObjectHandle* set, const RecordPath& path);
SetPlace MapBetweenSets(EngineObjectHandle* from, uint32_t position, EngineObjectHandle* to);

void AddBranch(EngineObjectHandle* set, const RecordPath& heading, bool all_descendants,
               EngineObjectHandle* hits);
void RemoveBranch(EngineObjectHandle* set, const RecordPath& heading);
uint32_t CountBranch(EngineObjectHandle* set, const RecordPath& heading);

// A KBX_BRANCH_ state.
int BranchState(EngineObjectHandle* set, const RecordPath& heading, EngineObjectHandle* hits);

}  // namespace kestrune::client
