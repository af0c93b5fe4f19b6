// One user's access to the claims of all, for the length of one operation:
//
//   ClaimTable table(transaction);
//   table.Claim(claim);
//   table.Detach();
//
// A claim lasts until the level that took it is aborted, its owner's outermost level ends, or its
// owner is gone. On a file that is not shared nobody holds claims, and all are granted.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/storage/sharing/claims.h"
#include "engine/storage/sharing/transaction.h"

namespace kestrune::engine {

// The lock file is touched only when that is needed, and is then held until the table is detached
// or destroyed: make no second table meanwhile.
class ClaimTable {
 public:
  // Raises "file not writable" if the transaction is bound read-only to a shared file.
  explicit ClaimTable(Transaction& transaction);

  // Raises "claimed by other" if a live connection holds it. Claiming again costs no system call.
  void Claim(engine::Claim& claim);

  bool IsClaimedByOther(engine::Claim& claim);

  // Whether this connection held it.
  bool Release(engine::Claim& claim);
  void ReleaseAll();

  // How many claims of `kind`'s class other connections hold. `kind` is overwritten.
  uint16_t CountOtherClaims(engine::Claim& kind);

  // Commits, so that other users see the changes. Without this they are undone.
  void Detach();

 private:
  PageStore* Store(bool create);
  bool IsOther(uint16_t owner) const;

  Transaction& transaction_;
  uint16_t connection_id_;
  PageStore* store_ = nullptr;
  std::optional<LevelGuard> level_;
  std::vector<PackedClaim> taken_;
  std::vector<PackedClaim> released_;
};

}  // namespace kestrune::engine
