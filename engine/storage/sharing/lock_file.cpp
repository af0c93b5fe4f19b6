// The lock file, and how a shared file finds, makes and gives up its own.

#include "engine/storage/sharing/lock_file.h"

#include <algorithm>

#include "engine/storage/files/paths.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

constexpr std::string_view LOCK_FOLDER = "lock";
constexpr std::string_view LOCK_EXTENSION = ".L??";

bool IsLockExtension(std::string_view extension) {
  return std::ranges::equal(extension, LOCK_EXTENSION, [](char c, char pattern) {
    return pattern == '?' ? c >= '0' && c <= '9' : c == pattern;
  });
}

// A file that is there already must be a lock file, and this infobase's.
template <typename File>
void OpenCheckedFile(File& file, OpenFlags flags, const std::string& path, FileIdentity infobase) {
  file.Open(path, flags, {.kind = FileKind::LOCK});
  if (file.WasCreated()) return;
  if (file.Kind() != FileKind::LOCK || file.ReadTitleBlock().Stamp() != infobase) {
    Raise(Message::FOREIGN_LOCK_FILE, Site{354});
  }
}

std::unique_ptr<LockFile> OpenUnlessDamaged(const std::string& path, FileIdentity infobase) {
  try {
    return std::make_unique<LockFile>(OPEN_SHARED_WRITE, path, infobase);
  } catch (const EngineError& error) {
    const ResultCode code = error.Code();
    if (code != CodeOf(Message::DAMAGED_PAGE) && code != CodeOf(Message::SHORT_READ)) throw;
    return nullptr;
  }
}

}  // namespace

LockFile::LockFile(OpenFlags flags, const std::string& path, FileIdentity infobase,
                   uint32_t sequence) {
  OpenCheckedFile(file_, flags, path, infobase);
  if (file_.WasCreated()) {
    SetDeleteOnClose(true);  // Until it is fit for use.
    file_.WriteTitleInfo({.stamp = infobase, .value = sequence});
  }
  store_.Bind(file_, ENGINE_USER_NAME, false);
  SetDeleteOnClose(false);
}

void DeleteStaleLockFile(const std::string& path, FileIdentity infobase) {
  const ResultCode result = ResultOf([&] {
    PagedFile file;
    OpenCheckedFile(file, OPEN_SHARED, path, infobase);
    file.File().SetDeleteOnClose(true);
  });
  if (result == 0) return;
  TraceException("pmgr1", __LINE__, result);
  RemoveIfEmpty(path);
}

LockFile* SharedVirezuduFile::OpenLockFile() { return AttachLockFile(true); }

LockFile* SharedVirezuduFile::FindLockFile() { return AttachLockFile(false); }

LockFile* SharedVirezuduFile::AttachLockFile(bool create) {
  if (lock_file_ || !IsShared() || Kind() == FileKind::LOCK) return lock_file_.get();

  const FileRangeLock lock(File(), TitleBlock::RANGE);
  auto block = ReadTitleBlock();
  const auto path = LocateLockFile(block.LockFileExtension());
  // With no other user alive it is stale, and may be anything that a power cut left of it.
  if (path && HasOtherLiveUsers()) lock_file_ = OpenUnlessDamaged(*path, Identity());
  if (!lock_file_) {
    ForgetLockFile(block);
    if (create) CreateLockFile(block);
  }
  return lock_file_.get();
}

// The title block keeps only the extension, since the rest of the name is the infobase's. It is
// stored in the file, so it is not trusted: only an extension that we would give will do.
std::optional<std::string> SharedVirezuduFile::LocateLockFile(const std::string& extension) const {
  if (!IsLockExtension(extension)) return std::nullopt;
  for (const std::string& path :
       {CompanionPath(extension, LOCK_FOLDER), CompanionPath(extension)}) {
    if (platform::FileExists(path)) return path;
  }
  return std::nullopt;
}

void SharedVirezuduFile::CreateLockFile(TitleBlock block) {
  const uint32_t sequence = block.LockFileSequence() + 1;
  auto created =
      std::make_unique<LockFile>(OPEN_SHARED_WRITE | OPEN_CREATE,
                                 CompanionPath(LOCK_EXTENSION, LOCK_FOLDER), Identity(), sequence);
  created->SetDeleteOnClose(true);
  block.SetLockFileExtension(SplitPath(created->GetName()).extension);
  block.SetLockFileSequence(sequence);
  WriteTitleBlock(block);
  created->SetDeleteOnClose(false);
  lock_file_ = std::move(created);
}

void SharedVirezuduFile::ForgetLockFile(TitleBlock& block) {
  const std::string extension = block.LockFileExtension();
  if (extension.empty()) return;
  if (const auto path = LocateLockFile(extension)) DeleteStaleLockFile(*path, Identity());
  block.SetLockFileExtension({});
  WriteTitleBlock(block);
}

void SharedVirezuduFile::Close() {
  lock_file_.reset();
  if (!File().IsWritable() || Kind() == FileKind::LOCK) return;
  const FileRangeLock lock(File(), TitleBlock::RANGE);
  auto block = ReadTitleBlock();
  if (!block.LockFileExtension().empty() && (!IsShared() || CountConnections() == 0)) {
    ForgetLockFile(block);
  }
}

}  // namespace kestrune::engine
