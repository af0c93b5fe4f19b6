// Requests about sets of records. All but FE_CREATE_SET are aimed at a set's handle, and count its
// entries from 0. FE_DESTROY_SET is a bare MethodBlock; FE_REMOVE_CHILDREN takes a RecordPathBlock.
#pragma once

#include "engine/protocol/method_block.h"
#include "engine/protocol/query_node.h"
#include "engine/protocol/record_requests.h"

namespace kestrune::protocol {

// The count of a range that reaches to the end of its set.
constexpr uint32_t WHOLE_SET = 0xFFFFFFFF;

// FE_ADD_SET_RECORDS and FE_REMOVE_SET_RECORDS
struct [[gnu::packed]] SetRangeBlock {
  MethodBlock header = {};
  EngineObjectHandle* source = nullptr;
  uint32_t first = 0;
  uint32_t count = WHOLE_SET;
};
static_assert(HasArguments<SetRangeBlock>(8, 1));

// FE_ADD_CHILDREN and FE_ADD_DESCENDANTS
struct [[gnu::packed]] AddBranchBlock {
  MethodBlock header = {};
  EngineObjectHandle* hits = nullptr;  // If given, only headings whose units hold one of these.
  const RecordPath* path = nullptr;
};
static_assert(HasArguments<AddBranchBlock>(0, 2));

constexpr uint16_t BRANCH_NO_CHILDREN = 0;
constexpr uint16_t BRANCH_CHILDREN_SHOWN = 1;
constexpr uint16_t BRANCH_CHILDREN_HIDDEN = 2;

// FE_GET_BRANCH_PLUS_MINUS
struct [[gnu::packed]] BranchPlusMinusBlock {
  MethodBlock header = {};
  EngineObjectHandle* hits = nullptr;  // May be null.
  const RecordPath* path = nullptr;
  uint16_t state = 0;  // Out.
};
static_assert(HasArguments<BranchPlusMinusBlock>(2, 2));

// FE_CREATE_SET
struct [[gnu::packed]] CreateSetBlock {
  MethodBlock header = {};
  EngineObjectHandle* handle = nullptr;  // Out.
  QueryNode* nodes = nullptr;            // May be null. Out: the list that was evaluated last.
  QueryTickCallback callback = nullptr;  // May be null.
  uint16_t tick_interval = 0;            // In milliseconds.
  void* user_value = nullptr;
};
static_assert(HasArguments<CreateSetBlock>(2, 4));

// FE_GET_BRANCH_CHILDREN
struct [[gnu::packed]] BranchChildrenBlock {
  MethodBlock header = {};
  const RecordPath* path = nullptr;
  uint32_t count = 0;  // Out.
};
static_assert(HasArguments<BranchChildrenBlock>(4, 1));

// FE_LOAD_HEADINGS
struct [[gnu::packed]] LoadHeadingsBlock {
  MethodBlock header = {};
  EngineObjectHandle* hits = nullptr;  // May be null.
  uint32_t level_id = 0;               // The deepest level wanted.
};
static_assert(HasArguments<LoadHeadingsBlock>(4, 1));

// FE_FIND_SET_RECORD: from entry `start` on, the nearest entry that both sets hold
struct [[gnu::packed]] FindSetRecordBlock {
  MethodBlock header = {};
  EngineObjectHandle* other = nullptr;
  uint32_t start = 0;
  uint32_t index = 0;        // Out.
  uint32_t other_index = 0;  // Out.
  uint32_t forward = 1;
};
static_assert(HasArguments<FindSetRecordBlock>(16, 1));

// FE_GET_RECORD_COUNT
struct [[gnu::packed]] RecordCountBlock {
  MethodBlock header = {};
  uint32_t count = 0;  // Out.
};
static_assert(HasArguments<RecordCountBlock>(4, 0));

// FE_GET_SET_RECORD
struct [[gnu::packed]] GetSetRecordBlock {
  MethodBlock header = {};
  uint32_t index = 0;
  RecordPath* path = nullptr;  // Out; may be null.
};
static_assert(HasArguments<GetSetRecordBlock>(4, 1));

// FE_LOCK_SET_RECORDS
struct [[gnu::packed]] LockSetRecordsBlock {
  MethodBlock header = {};
  uint32_t first = 0;
  uint32_t count = 0;
};
static_assert(HasArguments<LockSetRecordsBlock>(8, 0));

// FE_MAP_RECORD
struct [[gnu::packed]] MapRecordBlock {
  MethodBlock header = {};
  EngineObjectHandle* other = nullptr;
  uint32_t index = 0;
  uint32_t other_index = 0;  // Out.
  int16_t comparison = 0;    // Out: 0 found, 1 the entry reached is greater, -1 all are smaller.
};
static_assert(HasArguments<MapRecordBlock>(10, 1));

// FE_LOCATE_SET_RECORD
struct [[gnu::packed]] LocateSetRecordBlock {
  MethodBlock header = {};
  const RecordPath* path = nullptr;
  uint32_t index = 0;             // Out.
  int16_t* comparison = nullptr;  // Out, as in MapRecordBlock.
};
static_assert(HasArguments<LocateSetRecordBlock>(4, 2));

// FE_ADD_RECORD_TO_SET and FE_REMOVE_RECORD_FROM_SET
struct [[gnu::packed]] SetRecordBlock {
  MethodBlock header = {};
  const RecordPath* path = nullptr;
  uint32_t index = 0;  // Out.
};
static_assert(HasArguments<SetRecordBlock>(4, 1));

}  // namespace kestrune::protocol
