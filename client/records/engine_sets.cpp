#include "client/records/engine_sets.h"

namespace kestrune::client {

using namespace protocol;
namespace {

EngineSet NewSet(VirezuduHandle& infobase, QueryNode* query) {
  return EngineSet(
      Request(FE_CREATE_SET, infobase.Engine(), CreateSetBlock{.nodes = query}).handle);
}

}  // namespace

EngineSet NewEmptySet(VirezuduHandle& infobase) { return NewSet(infobase, nullptr); }

EngineSet NewUniverseSet(VirezuduHandle& infobase) {
  QueryNode all_text{.type = QN_FIELD, .value = infobase.built_in.text};
  return NewSet(infobase, &all_text);
}

EngineSet NewHeadingSet(VirezuduHandle& infobase, uint32_t depth, EngineObjectHandle* hits) {
  const uint32_t deepest = infobase.levels.HeadingLevelWithin(depth);
  EngineSet set = NewEmptySet(infobase);
  Request(FE_LOAD_HEADINGS, set.get(), LoadHeadingsBlock{.hits = hits, .level_id = deepest});
  return set;
}

uint32_t CountSet(EngineObjectHandle* set) {
  return Request(FE_GET_RECORD_COUNT, set, RecordCountBlock{}).count;
}

RecordPath PathInSet(EngineObjectHandle* set, uint32_t position) {
  RecordPath path;
  Request(FE_GET_SET_RECORD, set, GetSetRecordBlock{.index = position, .path = &path});
  return path;
}

SetPlace LocateInSet(EngineObjectHandle* set, const RecordPath& path) {
  int16_t comparison = 0;
  const LocateSetRecordBlock search{.path = &path, .comparison = &comparison};
  const uint32_t position = Request(FE_LOCATE_SET_RECORD, set, search).index;
  return {position, comparison};
}

SetPlace MapBetweenSets(EngineObjectHandle* from, uint32_t position, EngineObjectHandle* to) {
  const auto mapped = Request(FE_MAP_RECORD, from, MapRecordBlock{.other = to, .index = position});
  return {mapped.other_index, mapped.comparison};
}

void AddBranch(EngineObjectHandle* set, const RecordPath& heading, bool all_descendants,
               EngineObjectHandle* hits) {
  Request(all_descendants ? FE_ADD_DESCENDANTS : FE_ADD_CHILDREN, set,
          AddBranchBlock{.hits = hits, .path = &heading});
}

void RemoveBranch(EngineObjectHandle* set, const RecordPath& heading) {
  Request(FE_REMOVE_CHILDREN, set, RecordPathBlock{.path = &heading});
}

uint32_t CountBranch(EngineObjectHandle* set, const RecordPath& heading) {
  return Request(FE_GET_BRANCH_CHILDREN, set, BranchChildrenBlock{.path = &heading}).count;
}

int BranchState(EngineObjectHandle* set, const RecordPath& heading, EngineObjectHandle* hits) {
  const BranchPlusMinusBlock branch{.hits = hits, .path = &heading};
  switch (Request(FE_GET_BRANCH_PLUS_MINUS, set, branch).state) {
    case BRANCH_CHILDREN_SHOWN: return KBX_BRANCH_CAN_COLLAPSE;
    case BRANCH_CHILDREN_HIDDEN: return KBX_BRANCH_CAN_EXPAND;
    default: return KBX_BRANCH_LEAF;
  }
}

}  // namespace kestrune::client
