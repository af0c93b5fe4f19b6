// The companion file that holds the claims of an infobase's users. It has the infobase format, but
// keeps no log and is never flushed: it means nothing once its users are gone.
#pragma once

#include <cstdint>
#include <string>

#include "engine/storage/sharing/pmgr1.h"
#include "engine/storage/sharing/transaction.h"

namespace kestrune::engine {

class LockFile : public EngineObject {
 public:
  // With OPEN_CREATE makes one for the infobase with this identity; `path` may then hold '?'.
  // Otherwise raises "foreign lock file" if it was made for another.
  LockFile(OpenFlags flags, const std::string& path, FileIdentity infobase, uint32_t sequence = 0);

  const std::string& GetName() const { return file_.GetName(); }

  // Must begin writing before it reads: a lock file is consistent only for whoever holds it.
  PageStore& Store() { return store_; }

  void SetDeleteOnClose(bool delete_on_close) { file_.File().SetDeleteOnClose(delete_on_close); }

 private:
  SharedVirezuduFile file_;
  Transaction store_;
};

// Deletes a lock file that nobody uses, if it is this infobase's. Whatever else is there stays.
void DeleteStaleLockFile(const std::string& path, FileIdentity infobase);

}  // namespace kestrune::engine
