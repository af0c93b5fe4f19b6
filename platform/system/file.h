// Files that several processes share. A call that fails answers false or nothing, and leaves its
// reason in LastSystemError().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/bytes.h"
#include "platform/system/descriptor.h"

namespace kestrune::platform {

enum class Access { READ, READ_WRITE };

// What other handles, in this process or another, may do while a handle is open.
enum class Sharing { READ, READ_WRITE };

// An open regular file. A read never sees half of another handle's write.
class File {
 public:
  // Opens an existing file. Fails when `access` is more than another handle's sharing allows, or
  // `sharing` less than another handle's access needs.
  static std::optional<File> Open(const std::string& path, Access access, Sharing sharing);

  const std::string& Path() const { return path_; }
  bool IsWritable() const { return access_ == Access::READ_WRITE; }
  int Number() const { return descriptor_.Number(); }  // For diagnostics.

  // Changes what others may do, keeping every lock. Fails as Open would, and then changes nothing.
  [[nodiscard]] bool SetSharing(Sharing sharing);

  // The number of bytes read: fewer than asked only at the end of the file.
  std::optional<size_t> ReadAt(uint64_t offset, ByteSpan buffer) const;
  // Whether the file holds just `expected` there. It costs a third of a read, since it needs no
  // lock: half a write that looks like the old bytes is as good as a read made before it.
  bool Holds(uint64_t offset, ByteView expected) const;
  // Writes all of `data`. It is on disk only after Flush.
  [[nodiscard]] bool WriteAt(uint64_t offset, ByteView data);
  std::optional<uint64_t> Size() const;
  [[nodiscard]] bool Resize(uint64_t size);
  [[nodiscard]] bool Flush();
  // Closing, here or by the destructor, releases every lock.
  [[nodiscard]] bool Close() { return descriptor_.Close(); }

  // Byte-range locks belong to this handle and die with its process. They keep out other locks,
  // not reads or writes. A range that this handle already holds counts as taken. Two read-only
  // handles can hold the same range; a writable one excludes everybody.
  [[nodiscard]] bool TryLock(uint64_t offset, uint64_t length);
  // False unless this handle holds exactly that range.
  [[nodiscard]] bool Unlock(uint64_t offset, uint64_t length);
  // Asks without taking, so that two who test at once do not see each other.
  bool IsLocked(uint64_t offset, uint64_t length) const;

 private:
  struct Range {
    uint64_t offset;
    uint64_t length;
    bool operator==(const Range&) const = default;
  };

  File(Descriptor descriptor, std::string path, Access access, Sharing sharing);
  bool AnnounceSharing();
  bool HoldsPartOf(Range range) const;

  Descriptor descriptor_;
  std::string path_;
  Access access_;
  Sharing sharing_;
  std::vector<Range> held_;
};

// Makes an empty file. Fails when the name is taken.
[[nodiscard]] bool CreateNewFile(const std::string& path);
// Fails while any handle has the file open.
bool RemoveFile(const std::string& path);
// Puts the folder entry of `path` on disk, so that its creation or removal survives a power cut.
[[nodiscard]] bool FlushFolderOf(const std::string& path);

bool FileExists(const std::string& path);  // Anything of that name, a folder too.
bool FolderExists(const std::string& path);
bool MayWriteFile(const std::string& path);
bool IsSameFile(const std::string& a, const std::string& b);
// The absolute path of a file with every symbolic link followed, or `path` if there is none.
std::string RealPath(const std::string& path);
// `path` made absolute against the working folder, with its links as they are.
std::string AbsolutePath(const std::string& path);

// The contents of a regular file of at most `limit` bytes.
std::optional<std::string> ReadWholeFile(const std::string& path, size_t limit = SIZE_MAX);
// Gives `path` the new contents, or leaves it as it was: never something in between.
[[nodiscard]] bool ReplaceWholeFile(const std::string& path, std::string_view contents);

}  // namespace kestrune::platform
