/*
 * Opens and closes a login, which owns an engine session and the list of infobases opened under
 * it.
 */
#include "client/core/session_handle.h"

#include "client/core/api_records.h"
#include "client/core/virezudu_handle.h"

using namespace kestrune::client;

SessionHandle::SessionHandle(const char* user_name, const char* user_password)
    : engine(OpenEngineSession()) {
  CopyName(user_name, user);
  CopyName(user_password, password);
}

SessionHandle::~SessionHandle() {
  // Must come before the engine session is closed, which the open infobases still depend on.
  infobases.CloseAll(Kbx_CloseVirezudu);
  CloseEngineSession(engine);
  // Volatile, or the compiler would drop stores to memory that is about to be freed.
  for (volatile char& character : password) character = '\0';
}

KbxStatus Kbx_Login(const char* user, const char* password, SessionHandle** session) {
  return Guarded([&] {
    // Called only for its check, so that a bad user name fails before an engine session is opened.
    // A null password counts as an empty one.
    CheckedName(user);
    *session = new (DefaultPool()) SessionHandle(user, password ? CheckedName(password) : "");
  });
}

void Kbx_Logout(SessionHandle* session) { delete session; }

int Kbx_ValidateSession(SessionHandle*) { return 1; }

void Kbx_DumpSession(SessionHandle*) {}
