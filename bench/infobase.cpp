/*
 * Logs in as Guest, opens one infobase with that session and counts the records a query finds; a
 * status other than STATUS_OK becomes an exception.
 */
#include "bench/infobase.h"

#include <stdexcept>

namespace bench {
namespace {

void Check(KbxStatus status) {
  if (status != STATUS_OK) throw std::runtime_error(Kbx_GetError());
}

}  // namespace

Infobase::Infobase(const std::string& path) {
  Check(Kbx_Initialize());
  Check(Kbx_Login("Guest", nullptr, &session_));
  Check(Kbx_OpenVirezudu(session_, path.c_str(), &infobase_));
}

Infobase::~Infobase() {
  Kbx_Logout(session_);
  Kbx_Terminate();
}

size_t Infobase::Count(const std::string& query) {
  SetHandle* set = nullptr;
  Check(Kbx_CreateQuerySet(infobase_, query.c_str(), &set));
  const size_t count = Kbx_GetRecordCount(set);
  // The count is read first, as the set is gone after this.
  Kbx_DestroySet(set);
  return count;
}

}  // namespace bench
