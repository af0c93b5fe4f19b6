// Requests about the members of groups. A group is an item: the field requests add and name it, and
// FE_DESTROY_GROUP takes an ItemIdBlock.
#pragma once

#include "engine/protocol/field_requests.h"
#include "engine/protocol/method_block.h"
#include "engine/protocol/record_path.h"

namespace kestrune::protocol {

// A nonzero answer ends the request and becomes its result.
using GroupCallback = int16_t (*)(const char* name, uint32_t item_id, void* user_value);

// FE_ENUM_RECORD_GROUPS, aimed at a set
struct [[gnu::packed]] EnumRecordGroupsBlock {
  MethodBlock header = {};
  uint32_t index = 0;
  GroupCallback callback = nullptr;
  void* user_value = nullptr;
};
static_assert(HasArguments<EnumRecordGroupsBlock>(4, 2));

// FE_ADD_RECORD_TO_GROUP and FE_REMOVE_RECORD_FROM_GROUP
struct [[gnu::packed]] GroupRecordBlock {
  MethodBlock header = {};
  uint32_t item_id = 0;
  const RecordPath* path = nullptr;
};
static_assert(HasArguments<GroupRecordBlock>(4, 1));

// FE_ADD_SET_TO_GROUP and FE_REMOVE_SET_FROM_GROUP, aimed at a set
struct [[gnu::packed]] GroupSetBlock {
  MethodBlock header = {};
  uint32_t item_id = 0;
  uint32_t first = 0;
  uint32_t count = 0;
};
static_assert(HasArguments<GroupSetBlock>(12, 0));

}  // namespace kestrune::protocol
