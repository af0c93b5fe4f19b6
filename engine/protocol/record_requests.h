// Requests about records. Closing, reading and writing are aimed at the record's handle.
#pragma once

#include "engine/protocol/method_block.h"
#include "engine/protocol/record_path.h"

namespace kestrune::protocol {

// How a record or a resource is opened. Any other value counts as READ.
enum class OpenMode : uint16_t { READ = 0, WRITE = 1 };

using ParentCallback = int16_t (*)(const RecordPath* parent, uint32_t level_id, void* user_value);

// FE_CLOSE_RECORD
struct [[gnu::packed]] CloseRecordBlock {
  MethodBlock header = {};
  uint32_t unused = 0;
};
static_assert(HasArguments<CloseRecordBlock>(4, 0));

// FE_DESTROY_RECORD
struct [[gnu::packed]] DestroyRecordBlock {
  MethodBlock header = {};
  const RecordPath* path = nullptr;
  uint32_t unused = 0;
};
static_assert(HasArguments<DestroyRecordBlock>(4, 1));

// FE_GET_RECORD_LEVEL and FE_SET_RECORD_LEVEL
struct [[gnu::packed]] RecordLevelBlock {
  MethodBlock header = {};
  const RecordPath* path = nullptr;
  uint32_t level_id = 0;
};
static_assert(HasArguments<RecordLevelBlock>(4, 1));

// FE_LOCK_RECORD, FE_MARK_RECORD_RECONCILED and FE_REMOVE_CHILDREN
struct [[gnu::packed]] RecordPathBlock {
  MethodBlock header = {};
  const RecordPath* path = nullptr;
};
static_assert(HasArguments<RecordPathBlock>(0, 1));

// FE_CREATE_RECORD
struct [[gnu::packed]] CreateRecordBlock {
  MethodBlock header = {};
  EngineObjectHandle* handle = nullptr;  // Out.
  const RecordPath* after = nullptr;     // Null: before every record.
  uint32_t level_id = 0;
  RecordPath* path = nullptr;  // Out; may be null.
};
static_assert(HasArguments<CreateRecordBlock>(4, 3));

// FE_OPEN_RECORD
struct [[gnu::packed]] OpenRecordBlock {
  MethodBlock header = {};
  EngineObjectHandle* handle = nullptr;  // Out.
  const RecordPath* path = nullptr;
  OpenMode mode = OpenMode::READ;
  uint32_t version = 0;   // Out.
  uint32_t level_id = 0;  // Out.
};
static_assert(HasArguments<OpenRecordBlock>(10, 2));

// FE_ENUM_RECORD_PARENTS
struct [[gnu::packed]] EnumRecordParentsBlock {
  MethodBlock header = {};
  const RecordPath* path = nullptr;
  ParentCallback callback = nullptr;
  void* user_value = nullptr;
};
static_assert(HasArguments<EnumRecordParentsBlock>(0, 3));

// FE_READ_RECORD, FE_READ_RECORD_ALIAS and FE_READ_RESOURCE
struct [[gnu::packed]] ReadBlock {
  MethodBlock header = {};
  void* buffer = nullptr;
  uint16_t count = 0;  // In: the buffer's size. Out: the bytes delivered, 0 at the end.
};
static_assert(HasArguments<ReadBlock>(2, 1));

// FE_WRITE_RECORD and FE_WRITE_RESOURCE
struct [[gnu::packed]] WriteBlock {
  MethodBlock header = {};
  const void* data = nullptr;
  uint16_t count = 0;
};
static_assert(HasArguments<WriteBlock>(2, 1));

// FE_GET_RECORD_VERSION
struct [[gnu::packed]] GetRecordVersionBlock {
  MethodBlock header = {};
  const RecordPath* path = nullptr;
  uint32_t version = 0;  // Out.
};
static_assert(HasArguments<GetRecordVersionBlock>(4, 1));

// FE_GET_RECORD_ID
struct [[gnu::packed]] GetRecordIdBlock {
  MethodBlock header = {};
  const RecordPath* path = nullptr;
  uint32_t record_id = 0;  // Out.
};
static_assert(HasArguments<GetRecordIdBlock>(4, 1));

// FE_FIND_RECORD_BY_ID
struct [[gnu::packed]] FindRecordByIdBlock {
  MethodBlock header = {};
  RecordPath* path = nullptr;  // Out.
  uint32_t record_id = 0;
};
static_assert(HasArguments<FindRecordByIdBlock>(4, 1));

}  // namespace kestrune::protocol
