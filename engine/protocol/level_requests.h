// Requests about the levels that give an infobase its outline. Level 0 is the default level.
#pragma once

#include "engine/protocol/method_block.h"

namespace kestrune::protocol {

using LevelCallback = int16_t (*)(const char* name, uint32_t level_id, int32_t index,
                                  void* user_value);

// FE_REMOVE_LEVEL and FE_CLAIM_LEVEL_NAME
struct [[gnu::packed]] LevelIdBlock {
  MethodBlock header = {};
  uint32_t level_id = 0;
};
static_assert(HasArguments<LevelIdBlock>(4, 0));

// FE_GET_LEVEL_ID
struct [[gnu::packed]] GetLevelIdBlock {
  MethodBlock header = {};
  const char* name = nullptr;
  uint32_t level_id = 0;  // Out.
};
static_assert(HasArguments<GetLevelIdBlock>(4, 1));

// FE_ENUM_LEVELS
struct [[gnu::packed]] EnumLevelsBlock {
  MethodBlock header = {};
  const char* start = nullptr;
  const char* pattern = nullptr;
  int16_t steps = 0;
  uint32_t forward = 1;
  LevelCallback callback = nullptr;
  void* user_value = nullptr;
};
static_assert(HasArguments<EnumLevelsBlock>(6, 4));

// FE_GET_LEVEL_NAME
struct [[gnu::packed]] GetLevelNameBlock {
  MethodBlock header = {};
  char* name = nullptr;  // Out: NAME_SIZE bytes.
  uint32_t level_id = 0;
};
static_assert(HasArguments<GetLevelNameBlock>(4, 1));

// FE_ADD_LEVEL
struct [[gnu::packed]] AddLevelBlock {
  MethodBlock header = {};
  const char* name = nullptr;
  uint32_t after_level_id = 0;
  uint32_t level_id = 0;  // Out.
};
static_assert(HasArguments<AddLevelBlock>(8, 1));

// FE_RENAME_LEVEL
struct [[gnu::packed]] RenameLevelBlock {
  MethodBlock header = {};
  const char* old_name = nullptr;
  const char* new_name = nullptr;
};
static_assert(HasArguments<RenameLevelBlock>(0, 2));

}  // namespace kestrune::protocol
