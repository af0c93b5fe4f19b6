// Requests that open and close infobases. FE_CLOSE_VIREZUDU is a bare MethodBlock.
#pragma once

#include "engine/protocol/method_block.h"

namespace kestrune::protocol {

constexpr size_t LAST_ERROR_SIZE = 1024;

// FE_GET_LAST_ERROR
struct [[gnu::packed]] LastErrorBlock {
  MethodBlock header = {};
  uint16_t unused = 0;
  char* text = nullptr;  // A buffer to fill, or null to receive the address of the engine's own.
};
static_assert(HasArguments<LastErrorBlock>(2, 1));

// The bits of a sharing mode.
constexpr uint16_t SHARING_LOCKS = 1;     // Other connections may have the file open.
constexpr uint16_t SHARING_REGISTRY = 2;  // This one is registered in the file as a writer.

// FE_CREATE_VIREZUDU, FE_OPEN_VIREZUDU and FE_SHADOW_VIREZUDU, aimed at a session. A new shadow may
// instead be aimed at its open master.
struct [[gnu::packed]] OpenVirezuduBlock {
  MethodBlock header = {};
  EngineVirezuduHandle* handle = nullptr;  // Out.
  const char* path = nullptr;
  const char* file_kind = nullptr;  // The application's name; an existing file must carry it.
  uint16_t sharing_mode = 0;        // The engine sets both bits.
  const char* user_name = nullptr;
  const char* password = nullptr;
  uint32_t create = 0;
  const char* master_path = nullptr;  // Of a new shadow that is aimed at a session.
  uint16_t code_page = 0;             // These three choose the language of a new infobase.
  const char* language_code = nullptr;
  uint32_t separator_bits = 0;
  uint32_t shadow = 0;
  uint32_t scramble_mode = 0;  // 1 chooses the alternative page scramble.
};
static_assert(HasArguments<OpenVirezuduBlock>(20, 7));

struct [[gnu::packed]] ServerInfo {
  char* name = nullptr;  // A buffer for the server's name, or null.
  uint16_t type = 0;
  uint16_t major_version = 0;
  uint16_t minor_version = 0;
  uint32_t engine_memory = 0;  // Bytes that the engine's heap holds.
  uint32_t reserved = 0;
};
static_assert(sizeof(ServerInfo) == 14 + sizeof(void*));

// FE_GET_SERVER_INFO
struct [[gnu::packed]] ServerInfoBlock {
  MethodBlock header = {};
  ServerInfo* info = nullptr;
};
static_assert(HasArguments<ServerInfoBlock>(0, 1));

}  // namespace kestrune::protocol
