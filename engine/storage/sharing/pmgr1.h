// pmgr1: an infobase file as several processes and users share it. Each user is a connection in its
// registry; one at a time holds the edit control; the header's titles and counters change under
// byte-range locks; claims live in a companion lock file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/storage/files/cached_file.h"
#include "engine/storage/files/registry_page.h"
#include "engine/storage/pages/bit_set.h"

namespace kestrune::engine {

class LockFile;

// In a shadow the last three are its master's identity, title and version stamp.
struct TitleInfo {
  std::string title;
  FileIdentity stamp;
  std::string second_text;
  uint32_t value = 0;
};

// What is absent, or a value of 0, stays as it is.
struct TitleUpdate {
  bool operator==(const TitleUpdate&) const = default;

  std::optional<std::string> title = {};
  std::optional<FileIdentity> stamp = {};
  std::optional<std::string> second_text = {};
  uint32_t value = 0;
};

// Every transaction on the file must be gone before the file is.
class SharedVirezuduFile : public CachedFile {
 public:
  // What `TestConnections` answers without write access.
  static constexpr uint16_t NOT_TESTED = 0xFFFF;

  SharedVirezuduFile();
  ~SharedVirezuduFile() override;

  // As `PagedFile::Open`. Dead users are rolled back; if one died in mid-commit and the file cannot
  // be written, this raises "unfinished commit".
  void Open(const std::string& path, OpenFlags flags, const FileDescription& description = {});

  // False, with the old mode in force, when the new one is refused.
  bool SetSharingMode(OpenFlags flags);

  TitleInfo ReadTitleInfo();
  // On disk when it returns. What belongs to a commit goes through Transaction::SetTitleInfo.
  void WriteTitleInfo(const TitleUpdate& update);

  // A counter that was never set stands at 1. A new value reaches the disk with the next commit.
  uint32_t GetCounter(uint16_t id);
  uint32_t NextCounterValue(uint16_t id);
  void SetCounter(uint16_t id, uint32_t value);
  void FlushCounters();

  // NextCounterValue for a long series: it takes values from the header ahead of need, the more the
  // longer the series has run. Those left over go back at FlushCounters or at any other use of a
  // counter, so they leave a gap only if another user has taken a value meanwhile.
  uint32_t NextValueOfSeries(uint16_t id);
  void FlushToDisk() override;

  // Connections. One is alive while some handle holds its liveness byte, so it dies with its
  // process.
  uint16_t RegisterConnection(std::string_view user_name);
  void UnregisterConnection(uint16_t id);
  // Takes over a dead connection. False if it is gone, or somebody else has taken it.
  bool ForceRegistration(uint16_t id);
  // Leaves the connection registered and dead, to be rolled back by whoever finds it.
  void AbandonConnection(uint16_t id);

  std::optional<ConnectionSlot> ReadConnectionSlot(uint16_t id);
  void UpdateConnectionSlot(uint16_t id, const std::function<void(ConnectionSlot&)>& change);
  // Enters the number in the slot, unless another slot has it. Whoever clears up after a dead user
  // opens or removes the log that its slot names, so that name must not pass to anybody else.
  bool ReserveLogNumber(uint16_t id, uint8_t number);
  bool IsAlive(uint16_t id);
  bool IsOnlyOneAlive(uint16_t id);
  uint16_t CountConnections(bool dead_only = false, ConnectionMode minimum = ConnectionMode::FREE);

  // These roll back the dead. The first answers whether it did, the second how many are alive.
  bool TestConnection(uint16_t id);
  uint16_t TestConnections();
  bool RollBackUser(uint16_t id);

  // Waits its turn for up to 10 seconds, and then refreshes the cache.
  void AcquireEditControl(uint16_t id);
  void ReleaseEditControl(uint16_t id);

  // Both need a connection of this object's own, and answer null for a file that is not shared.
  // The first makes the lock file if there is none; the second answers null.
  LockFile* OpenLockFile();
  LockFile* FindLockFile();
  // Lets go of the lock file. The last user deletes it.
  void Close();

  // Where the companion with this extension lies: in `subfolder` beside the file if that exists
  // and the format knows of it, else (or with no `subfolder`) beside the file.
  std::string CompanionPath(std::string_view extension, std::string_view subfolder = {}) const;

 private:
  bool IsBeingCommitted() override;
  bool MayBeCommitting() override;

  void RequireFinishedCommits(Site site);
  template <typename Change>
  uint32_t AccessCounter(uint16_t id, Site site, Change change);
  void EndSeries();

  RegistryPage ReadRegistry();
  bool HasLog(uint8_t number) const;
  void ChangeRegistry(const std::function<void(RegistryPage&)>& change);
  bool TakeLiveness(uint16_t id);
  void DropLiveness(uint16_t id);
  bool IsFoundAlive(uint16_t id, const ConnectionSlot& slot, const char* lead);
  bool HasOtherLiveUsers();
  uint16_t RollBackTheDead();
  void AwaitEditControl(uint16_t id, uint16_t holder);

  LockFile* AttachLockFile(bool create);
  std::optional<std::string> LocateLockFile(const std::string& extension) const;
  void CreateLockFile(TitleBlock block);
  void ForgetLockFile(TitleBlock& block);

  // Users who reach the file through different links must agree on where its companions are.
  std::string real_path_;
  BitSet own_connections_;
  std::unique_ptr<LockFile> lock_file_;
  bool counters_unflushed_ = false;

  // The values from `next` up to `end` are taken from the header and not yet handed out.
  struct Series {
    uint16_t id = 0;
    uint32_t length = 0;
    uint32_t next = 0;
    uint32_t end = 0;
  } series_;
};

}  // namespace kestrune::engine
