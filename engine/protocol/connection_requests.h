// Requests that start the engine and connect to it. FE_START_ENGINE, FE_STOP_ENGINE (both without a
// target) and FE_CLOSE_SESSION are a bare MethodBlock.
#pragma once

#include "engine/protocol/method_block.h"

namespace kestrune::protocol {

constexpr char LOCAL_SERVER_NAME[] = "LOCAL";
constexpr uint16_t LOCAL_SERVER_TYPE = 1;

using ServerCallback = int16_t (*)(const char* name, uint16_t type, void* user_value);

// FE_ENUM_SERVERS
struct [[gnu::packed]] EnumServersBlock {
  MethodBlock header = {};
  ServerCallback callback = nullptr;
  void* user_value = nullptr;
};
static_assert(HasArguments<EnumServersBlock>(0, 2));

// FE_OPEN_SESSION. The new EngineSession comes back as the header's target.
struct [[gnu::packed]] OpenSessionBlock {
  MethodBlock header = {};
  const char* server_name = nullptr;
  uint16_t server_type = LOCAL_SERVER_TYPE;
  EntryFunction entry = nullptr;
};
static_assert(HasArguments<OpenSessionBlock>(2, 2));

// FE_GET_ENGINE_VERSION. The answer takes the place of the header's target.
struct [[gnu::packed]] EngineVersionBlock {
  uint16_t code = FE_GET_ENGINE_VERSION;
  uint16_t version = FE_INTERFACE_VERSION;
  uint16_t size = 0;
  uint16_t status = 0;
  uint16_t major = 0;
  uint16_t minor = 0;
};
static_assert(offsetof(EngineVersionBlock, major) == offsetof(MethodBlock, target));

}  // namespace kestrune::protocol
