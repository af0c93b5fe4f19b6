// Requests about named resources: byte streams kept under a class and a name. Closing (a bare
// MethodBlock), reading (ReadBlock), writing (WriteBlock) and seeking are aimed at the stream's
// handle.
#pragma once

#include "engine/protocol/method_block.h"
#include "engine/protocol/record_requests.h"

namespace kestrune::protocol {

using ResourceCallback = int16_t (*)(const char* name, uint16_t resource_class,
                                     uint32_t resource_id, uint16_t index, void* user_value);

// FE_DESTROY_RESOURCE and FE_CLAIM_RESOURCE_NAME
struct [[gnu::packed]] ResourceIdBlock {
  MethodBlock header = {};
  uint32_t resource_id = 0;
};
static_assert(HasArguments<ResourceIdBlock>(4, 0));

// FE_GET_RESOURCE_ID
struct [[gnu::packed]] GetResourceIdBlock {
  MethodBlock header = {};
  const char* name = nullptr;
  uint16_t resource_class = 0;
  uint32_t resource_id = 0;  // Out.
};
static_assert(HasArguments<GetResourceIdBlock>(6, 1));

// FE_GET_RESOURCE_SIZE
struct [[gnu::packed]] GetResourceSizeBlock {
  MethodBlock header = {};
  uint32_t resource_id = 0;
  uint32_t size = 0;        // Out.
  uint32_t compressed = 0;  // Out.
};
static_assert(HasArguments<GetResourceSizeBlock>(12, 0));

// FE_ENUM_RESOURCES
struct [[gnu::packed]] EnumResourcesBlock {
  MethodBlock header = {};
  const char* start = nullptr;
  const char* pattern = nullptr;
  uint16_t resource_class = 0;
  int16_t steps = 0;
  uint16_t forward = 1;
  uint16_t unused = 0;
  ResourceCallback callback = nullptr;
  void* user_value = nullptr;
};
static_assert(HasArguments<EnumResourcesBlock>(8, 4));

// FE_GET_RESOURCE_NAME
struct [[gnu::packed]] GetResourceNameBlock {
  MethodBlock header = {};
  uint32_t resource_id = 0;
  char* name = nullptr;         // Out; may be null.
  uint16_t resource_class = 0;  // Out.
};
static_assert(HasArguments<GetResourceNameBlock>(6, 1));

// FE_CREATE_RESOURCE
struct [[gnu::packed]] CreateResourceBlock {
  MethodBlock header = {};
  EngineObjectHandle* handle = nullptr;  // Out: open for writing.
  const char* name = nullptr;
  uint16_t resource_class = 0;
  uint32_t compressed = 0;
  uint32_t resource_id = 0;  // Out.
};
static_assert(HasArguments<CreateResourceBlock>(10, 2));

// FE_OPEN_RESOURCE
struct [[gnu::packed]] OpenResourceBlock {
  MethodBlock header = {};
  EngineObjectHandle* handle = nullptr;  // Out.
  uint32_t resource_id = 0;
  OpenMode mode = OpenMode::READ;  // OpenMode::WRITE replaces the data.
  uint32_t commit_stamp = 0;       // Out.
  uint32_t unused = 0;
};
static_assert(HasArguments<OpenResourceBlock>(14, 1));

// FE_RENAME_RESOURCE
struct [[gnu::packed]] RenameResourceBlock {
  MethodBlock header = {};
  const char* old_name = nullptr;
  uint16_t old_class = 0;
  const char* new_name = nullptr;
  uint16_t new_class = 0;
};
static_assert(HasArguments<RenameResourceBlock>(4, 2));

constexpr uint16_t SEEK_FROM_START = 0;
constexpr uint16_t SEEK_FROM_CURRENT = 1;
constexpr uint16_t SEEK_FROM_END = 2;

// FE_SEEK_RESOURCE
struct [[gnu::packed]] SeekResourceBlock {
  MethodBlock header = {};
  uint32_t position = 0;  // In: counted from the origin. Out: from the start.
  uint16_t origin = SEEK_FROM_START;
};
static_assert(HasArguments<SeekResourceBlock>(6, 0));

// FE_GET_RESOURCE_DATA_REF
struct [[gnu::packed]] GetResourceDataRefBlock {
  MethodBlock header = {};
  uint32_t resource_id = 0;
  uint32_t commit_stamp = 0;  // Out.
};
static_assert(HasArguments<GetResourceDataRefBlock>(8, 0));

}  // namespace kestrune::protocol
