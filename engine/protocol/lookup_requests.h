// Requests to the databases that find an infobase by its ID or title. They are aimed at a session.
// FE_REGISTER_VIREZUDU_LOCATION takes the OpenVirezuduBlock of a successful open.
#pragma once

#include "engine/protocol/method_block.h"
#include "engine/protocol/resource_requests.h"
#include "engine/protocol/virezudu_requests.h"

namespace kestrune::protocol {

// Room for a location ("LOCAL:" and a path) with its NUL.
constexpr size_t LOCATION_SIZE = 512;

constexpr uint32_t LOCAL_LOOKUP_DATABASE = 0;
constexpr uint32_t GLOBAL_LOOKUP_DATABASE = 1;

// FE_LOOKUP_UIL_BY_ID
struct [[gnu::packed]] LookupByIdBlock {
  MethodBlock header = {};
  const VirezuduId* id = nullptr;
  char* location = nullptr;  // Out.
};
static_assert(HasArguments<LookupByIdBlock>(0, 2));

// FE_LOOKUP_UIL_BY_TITLE
struct [[gnu::packed]] LookupByTitleBlock {
  MethodBlock header = {};
  const char* title = nullptr;
  char* location = nullptr;  // Out.
};
static_assert(HasArguments<LookupByTitleBlock>(0, 2));

// FE_REMOVE_LOOKUP_ENTRY
struct [[gnu::packed]] RemoveLookupEntryBlock {
  MethodBlock header = {};
  uint32_t database = 0;
  const VirezuduId* id = nullptr;
};
static_assert(HasArguments<RemoveLookupEntryBlock>(4, 1));

// FE_GET_LOOKUP_ENTRY
struct [[gnu::packed]] GetLookupEntryBlock {
  MethodBlock header = {};
  uint32_t database = 0;
  const VirezuduId* id = nullptr;
  char* title = nullptr;     // Out; may be null.
  char* location = nullptr;  // Out; may be null.
  uint32_t update = 0;       // Nonzero: store the title and location instead of reading them.
};
static_assert(HasArguments<GetLookupEntryBlock>(8, 3));

// FE_ENUM_LOOKUP_ENTRIES. An entry's name is its ID in 32 hexadecimal digits, last word first.
struct [[gnu::packed]] EnumLookupEntriesBlock {
  MethodBlock header = {};
  uint32_t database = 0;
  const char* start = nullptr;
  const char* pattern = nullptr;
  int16_t steps = 0;
  uint32_t forward = 1;
  ResourceCallback callback = nullptr;
  void* user_value = nullptr;
};
static_assert(HasArguments<EnumLookupEntriesBlock>(10, 4));

// FE_PUT_LOOKUP_ENTRY
struct [[gnu::packed]] PutLookupEntryBlock {
  MethodBlock header = {};
  uint32_t database = 0;
  const VirezuduId* id = nullptr;
  const char* title = nullptr;
  const char* location = nullptr;
};
static_assert(HasArguments<PutLookupEntryBlock>(4, 3));

}  // namespace kestrune::protocol
