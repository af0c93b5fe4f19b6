// pftrans2: the page store through which one user reads and changes one file.
//
// Readers take no locks. One that meets a page committed after its level began, or after its last
// `RefreshStamp`, gets RESTART_REQUEST and must start again; so does one that has read and then
// begins to write on a file that has changed meanwhile.
//
// The first change takes the file's edit control, and changed pages stay private. The level in
// which that happened decides: its commit writes them to the file, atomically and durably, and its
// abort drops them. Levels begun inside it commit into it. A level that changes nothing costs no
// system call.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/storage/files/transaction_log.h"
#include "engine/storage/pages/page_store.h"
#include "engine/storage/sharing/pmgr1.h"
#include "engine/storage/sharing/private_pages.h"

namespace kestrune::engine {

// The user name under which the engine does its own work.
inline constexpr std::string_view ENGINE_USER_NAME = "Owner";

// A claim's log type and packed form.
using PackedClaim = std::pair<uint16_t, Bytes>;

class ClaimTable;

class Transaction final : public PageStore {
 public:
  Transaction() = default;
  Transaction(SharedVirezuduFile& file, std::string_view owner_name, bool read_only) {
    Bind(file, owner_name, read_only);
  }
  // Aborts the open levels and leaves the registry.
  ~Transaction() override;

  // Registers a connection, unless `read_only` is set or the file cannot be written. A change
  // without one raises "file not writable".
  void Bind(SharedVirezuduFile& file, std::string_view owner_name, bool read_only);

  // Takes over a dead user's connection. False if it is gone, or somebody else has taken it.
  bool BindToConnection(SharedVirezuduFile& file, uint16_t id);
  // Then undoes that user's half-written commit, releases its claims and frees its slot. If this
  // fails, the connection is left dead for the next finder.
  void FinishForDeadUser();

  // Changes the file's sharing mode, and with OPEN_WRITE takes a connection; without, gives it up
  // and drops what is not committed. False when the mode is refused.
  bool SetAccessMode(OpenFlags flags);

  SharedVirezuduFile& File() const { return *file_; }
  bool IsReadOnly() const { return read_only_; }
  uint16_t Depth() const { return static_cast<uint16_t>(levels_.size()); }

  // A change like that of a page: it reaches the title block with the commit, or not at all.
  void SetTitleInfo(const TitleUpdate& update);

  PageRef NewPage() override;
  PageRef GetPage(PageAccess access, uint32_t number) override;
  void ReleasePage(const PageRef& ref) noexcept override;
  void FreePage(const PageRef& ref) override;
  uint32_t GetRoot(uint16_t id) override;
  bool SetRoot(uint16_t id, uint32_t value) override;

  uint16_t BeginLevel() override;
  // A commit that fails leaves the file as it was and the level open, fit only to be aborted.
  uint16_t CommitLevel() override;
  // Ends the level whatever else fails.
  uint16_t AbortLevel() override;

  uint32_t Stamp() const override { return stamp_seen_; }
  uint32_t RefreshStamp() override;
  void BeginWrite() override;
  void SetConnectionName(std::string_view name) override;
  uint16_t ConnectionId() const override { return connection_id_; }
  PageListener* SetPageListener(PageListener* listener) override {
    return std::exchange(listener_, listener);
  }

 private:
  friend class ClaimTable;

  // What a writer has changed, beside its pages.
  struct Allocation {
    bool operator==(const Allocation&) const = default;

    IdValueTable roots;
    PageNumber free_head = 0;
    PageNumber next_unused = 0;
    TitleUpdate titles = {};
  };

  struct Level {
    uint64_t log_position = TransactionLog::HEADER_SIZE;
    std::unique_ptr<Allocation> savepoint = {};  // Set if the level began inside a change.
    ResultCode failure = 0;                      // Why its changes were lost, if they were.
  };

  // Pages: transaction.cpp.
  MemPage* PinForWriting(PageNumber number);
  MemPage* PinForReading(PageNumber number);
  [[noreturn]] void Restart();
  Allocation CommittedAllocation() const;
  void LoseChanges(ResultCode why);

  // The connection, its log and its claims: transaction_connection.cpp.
  void RequireConnection();
  void Disconnect();
  void ClearUpAfterDeadUser();
  void Abandon();
  void ForgetLevelMarks();
  template <typename Action>
  void AbandonOnFailure(Action action) {
    if (ResultOf(action) != 0) Abandon();
  }
  bool IsJournaled() const { return file_->Kind() != FileKind::LOCK; }
  void OpenLog();
  void OpenLogOfDeadUser(uint8_t number);
  void CloseLog();
  void LogClaim(const PackedClaim& claim);
  void DropUndoRecords();
  void ReplayLogRecord(const LogRecord& record, ClaimTable& claims) const;
  void ReleaseClaimsSince(uint64_t log_position);
  void ReleaseAllClaims();

  // Writing to the file: transaction_commit.cpp.
  bool HasChanges() const;
  void Publish();
  ChangeBlock StampPrivatePages();
  void WriteWithLog(const ChangeBlock& changes);
  void WriteWithoutLog(const ChangeBlock& changes);
  void WritePrivatePages();
  void RestoreTitles(ByteView logged_block);
  void SetMode(ConnectionMode mode);
  void WithdrawHeader(const ChangeBlock& old_changes);
  void SkipStamp(ChangeBlock old_changes, const ChangeBlock& withdrawn);
  void UndoDeadCommit();
  void Restore(const ChangeBlock& old_changes);
  void EndWrite();

  SharedVirezuduFile* file_ = nullptr;
  std::string owner_name_;
  bool read_only_ = true;
  uint16_t connection_id_ = 0;
  PageListener* listener_ = nullptr;

  uint32_t stamp_seen_ = 0;
  bool has_read_ = false;  // Since the stamp was seen.
  std::vector<Level> levels_;

  bool writing_ = false;  // The edit control is held.
  Allocation allocation_;
  PrivatePages private_pages_;

  std::unique_ptr<TransactionLog> log_;
  uint64_t undo_start_ = 0;  // Where the log stood when writing began.
  std::set<PackedClaim> claims_;
  bool may_hold_claims_ = false;  // Also true when taking or releasing one has failed half-way.
};

}  // namespace kestrune::engine
