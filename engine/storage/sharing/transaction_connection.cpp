// A transaction's connection, its log and its claims.

#include <cerrno>

#include "engine/storage/sharing/claim_table.h"
#include "engine/storage/sharing/transaction.h"
#include "platform/system/process.h"

namespace kestrune::engine {
Transaction::~Transaction() { Disconnect(); }

void Transaction::Bind(SharedVirezuduFile& file, std::string_view owner_name, bool read_only) {
  file_ = &file;
  owner_name_ = owner_name;
  read_only_ = read_only || !file.IsWritable();
  SetForm(file.Form());
  RefreshStamp();
  if (!read_only_) RequireConnection();
}

bool Transaction::BindToConnection(SharedVirezuduFile& file, uint16_t id) {
  Bind(file, {}, true);
  if (!file.ForceRegistration(id)) return false;
  connection_id_ = id;
  return true;
}

void Transaction::FinishForDeadUser() {
  try {
    ClearUpAfterDeadUser();
  } catch (...) {
    Abandon();
    throw;
  }
}

void Transaction::ClearUpAfterDeadUser() {
  const ConnectionSlot slot = file_->ReadConnectionSlot(connection_id_).value_or(ConnectionSlot());
  if (slot.log_number != NO_LOG_NUMBER) OpenLogOfDeadUser(slot.log_number);
  if (slot.mode >= ConnectionMode::COMMITTING) UndoDeadCommit();

  may_hold_claims_ = IsJournaled();
  try {
    ReleaseAllClaims();
  } catch (const EngineError& error) {
    // A lock file that cannot be read holds no claim, and must not keep the infobase shut.
    if (error.Code() != CodeOf(Message::DAMAGED_PAGE)) throw;
    CloseLog();
  }
  file_->UnregisterConnection(connection_id_);
  connection_id_ = 0;
}

bool Transaction::SetAccessMode(OpenFlags flags) {
  if (!(flags & OPEN_WRITE)) {
    Disconnect();
    read_only_ = true;
  }
  if (!file_->SetSharingMode(flags)) return false;
  if (!file_->IsShared()) claims_.clear();  // They went with the lock file.
  if (flags & OPEN_WRITE) {
    if (connection_id_ == 0) connection_id_ = file_->RegisterConnection(owner_name_);
    read_only_ = false;
  }
  return true;
}

void Transaction::SetConnectionName(std::string_view name) {
  if (name.empty()) return;  // It would mark the slot as free.
  owner_name_ = name;
  if (connection_id_ == 0) return;
  file_->UpdateConnectionSlot(connection_id_, [&](ConnectionSlot& slot) { slot.user_name = name; });
}

// A writer that had to abandon its connection gets a new one.
void Transaction::RequireConnection() {
  if (connection_id_ != 0) return;
  if (read_only_) Raise(Message::FILE_NOT_WRITABLE, Site{584});
  connection_id_ = file_->RegisterConnection(owner_name_);
}

void Transaction::Disconnect() {
  if (connection_id_ == 0) return;
  if (HasChanges()) LoseChanges(CodeOf(Message::FILE_NOT_WRITABLE));
  EndWrite();
  AbandonOnFailure([&] {
    ReleaseAllClaims();
    if (connection_id_ != 0) file_->UnregisterConnection(connection_id_);
    connection_id_ = 0;
  });
  ForgetLevelMarks();
}

// When we cannot clear up after ourselves we play dead, and leave slot, log and claims to whoever
// tests the connections next. That is the path that a crash takes, so it is known to be safe.
void Transaction::Abandon() {
  if (HasChanges()) LoseChanges(CodeOf(Message::CANNOT_WRITE_FILE));
  private_pages_.Discard();
  writing_ = false;
  log_.reset();
  claims_.clear();
  may_hold_claims_ = false;
  ForgetLevelMarks();
  if (connection_id_ != 0) file_->AbandonConnection(std::exchange(connection_id_, 0));
}

void Transaction::ForgetLevelMarks() {
  for (Level& level : levels_) level = {.failure = level.failure};
}

// The slot names the log before the log exists, so that no death leaves one that nobody knows of.
void Transaction::OpenLog() {
  for (uint8_t number = 0; !log_; ++number) {
    if (number == NO_LOG_NUMBER) AFile::RaiseError(Message::CANNOT_CREATE_FILE);
    const std::string path = file_->CompanionPath(LogExtension(number), LOG_FOLDER);
    if (platform::FileExists(path) || !file_->ReserveLogNumber(connection_id_, number)) continue;
    if (!platform::CreateNewFile(path)) {
      if (platform::LastSystemError() == EEXIST) continue;  // Of a program that is not ours.
      AFile::RaiseError(Message::CANNOT_CREATE_FILE);
    }
    auto log = std::make_unique<TransactionLog>();
    log->Open(OPEN_CREATE | OPEN_LITERAL_NAME, path, connection_id_, file_->Identity());
    log_ = std::move(log);
  }
}

// The log may be gone, or never have been made. Its name is this infobase's alone, and passes to no
// other user while the slot names it, so an empty one is a dead user's.
void Transaction::OpenLogOfDeadUser(uint8_t number) {
  const std::string extension = LogExtension(number);
  for (const std::string& path :
       {file_->CompanionPath(extension, LOG_FOLDER), file_->CompanionPath(extension)}) {
    RemoveIfEmpty(path);  // Its user died before writing the header.
    auto log = std::make_unique<TransactionLog>();
    if (ResultOf([&] { log->Open(0, path, connection_id_, file_->Identity()); }) != 0) continue;
    log_ = std::move(log);
    return;
  }
}

void Transaction::CloseLog() {
  if (!log_) return;
  log_->SetDeleteOnClose(true);
  log_.reset();
  file_->UpdateConnectionSlot(connection_id_,
                              [](ConnectionSlot& slot) { slot.log_number = NO_LOG_NUMBER; });
}

void Transaction::LogClaim(const PackedClaim& claim) {
  if (claims_.contains(claim)) return;
  OpenLog();
  log_->Append({claim.first, 0, claim.second});
  claims_.insert(claim);
}

// Drops from the log what a finished change needed to be undone, and keeps the claims among it.
void Transaction::DropUndoRecords() {
  if (!log_) return;
  if (claims_.empty()) return CloseLog();
  std::vector<PackedClaim> kept;
  log_->Replay(undo_start_, LOG_FIRST_CLAIM, LOG_LAST_CLAIM, [&](const LogRecord& record) {
    kept.emplace_back(record.type, Bytes(record.payload.begin(), record.payload.end()));
  });
  log_->Truncate(undo_start_);
  for (const auto& [type, packed] : kept) log_->Append({type, 0, packed});
}

// Takes back the claim that the record tells of.
void Transaction::ReplayLogRecord(const LogRecord& record, ClaimTable& claims) const {
  const auto claim = NewClaimOfLogType(record.type);
  if (!claim) RaiseDamaged();
  claim->Unpack(record.payload, Form());
  claims.Release(*claim);
}

void Transaction::ReleaseClaimsSince(uint64_t log_position) {
  if (!log_ || log_->End() <= log_position) return;
  ClaimTable table(*this);
  log_->Replay(log_position, LOG_FIRST_CLAIM, LOG_LAST_CLAIM,
               [&](const LogRecord& record) { ReplayLogRecord(record, table); });
  table.Detach();
  log_->Truncate(log_position);
}

void Transaction::ReleaseAllClaims() {
  if (may_hold_claims_) {
    ClaimTable table(*this);
    table.ReleaseAll();
    table.Detach();
  }
  may_hold_claims_ = false;
  claims_.clear();
  CloseLog();
}

}  // namespace kestrune::engine
