// A login: the connection to the engine, and the account with which it opens infobases.
#pragma once

#include <kbx.h>

#include "client/core/engine_binding.h"
#include "client/core/handle_list.h"

struct SessionHandle : kestrune::client::PoolObject {
  SessionHandle(const char* user_name, const char* user_password);

  // Closes what is still open, disconnects and wipes the password.
  ~SessionHandle();

  kestrune::protocol::EngineSession* engine = nullptr;
  kestrune::client::HandleList<VirezuduHandle> infobases;
  char user[KBX_NAME_SIZE] = {};
  char password[KBX_NAME_SIZE] = {};
};
