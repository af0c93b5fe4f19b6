#include "engine/storage/sharing/claim_table.h"

#include "engine/storage/sharing/lock_file.h"

namespace kestrune::engine {

ClaimTable::ClaimTable(Transaction& transaction) : transaction_(transaction) {
  if (transaction.File().IsShared()) transaction.RequireConnection();
  connection_id_ = transaction.ConnectionId();
}

// Null if there is no lock file, and so no claim.
PageStore* ClaimTable::Store(bool create) {
  if (store_) return store_;
  SharedVirezuduFile& file = transaction_.File();
  LockFile* lock_file = create ? file.OpenLockFile() : file.FindLockFile();
  if (!lock_file) return nullptr;
  level_.emplace(lock_file->Store());
  lock_file->Store().BeginWrite();
  return store_ = &lock_file->Store();
}

// A dead user's claims only wait to be swept away.
bool ClaimTable::IsOther(uint16_t owner) const {
  return owner != connection_id_ && transaction_.File().IsAlive(owner);
}

void ClaimTable::Claim(engine::Claim& claim) {
  claim.owner = connection_id_;
  PackedClaim packed{claim.LogType(), claim.Pack(transaction_.Form())};
  if (transaction_.claims_.contains(packed) && released_.empty()) return;
  PageStore* store = Store(true);
  if (!store) return;
  if (IsClaimedByOther(claim)) Raise(Message::CLAIMED_BY_OTHER, Site{157});

  transaction_.may_hold_claims_ = true;
  claim.owner = connection_id_;
  claim.Put(*store);
  taken_.push_back(std::move(packed));
}

bool ClaimTable::IsClaimedByOther(engine::Claim& claim) {
  // This is asked for every new record, mostly by a user who is alone.
  if (!store_ && transaction_.File().IsOnlyOneAlive(connection_id_)) return false;
  PageStore* store = Store(false);
  return store && claim.Find(*store) && IsOther(claim.owner);
}

bool ClaimTable::Release(engine::Claim& claim) {
  PageStore* store = Store(false);
  if (!store || !claim.Find(*store) || claim.owner != connection_id_) return false;
  claim.Delete(*store);
  released_.emplace_back(claim.LogType(), claim.Pack(transaction_.Form()));
  std::erase(taken_, released_.back());
  return true;
}

// The lock file is asked, not the log, which a dead user may not have written out.
void ClaimTable::ReleaseAll() {
  PageStore* store = Store(false);
  if (!store) return;
  for (uint16_t type = LOG_FIRST_CLAIM; type <= LOG_LAST_CLAIM; ++type) {
    const auto claim = NewClaimOfLogType(type);
    if (!claim) continue;
    std::vector<Bytes> own;
    claim->ForEach(*store, [&] {
      if (claim->owner == connection_id_) own.push_back(claim->Pack(transaction_.Form()));
    });
    for (const Bytes& packed : own) {
      claim->Unpack(packed, transaction_.Form());
      Release(*claim);
    }
  }
}

uint16_t ClaimTable::CountOtherClaims(engine::Claim& kind) {
  uint16_t count = 0;
  if (PageStore* store = Store(false)) kind.ForEach(*store, [&] { count += IsOther(kind.owner); });
  return count;
}

void ClaimTable::Detach() {
  if (!store_) return;
  level_->Commit();
  level_.reset();
  store_ = nullptr;
  for (const PackedClaim& claim : std::exchange(released_, {})) transaction_.claims_.erase(claim);
  for (const PackedClaim& claim : std::exchange(taken_, {})) transaction_.LogClaim(claim);
}

}  // namespace kestrune::engine
