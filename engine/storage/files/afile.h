// The engine's one file class: open modes, an optional buffer, byte-range locks that wait, and
// failures raised as engine messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/storage/support/engine_object.h"
#include "engine/storage/support/errmsg.h"
#include "platform/system/bytes.h"
#include "platform/system/file.h"

namespace kestrune::engine {

using OpenFlags = uint16_t;

// Others may write too, and byte-range locks keep order. Without it others may only read.
inline constexpr OpenFlags OPEN_SHARED = 1;
inline constexpr OpenFlags OPEN_WRITE = 2;
// Makes the file if it is missing. Up to six '?' in the file's name become the digits of the first
// number that gives a free name.
inline constexpr OpenFlags OPEN_CREATE = 0x10;
inline constexpr OpenFlags OPEN_READ_ONLY_FALLBACK = 0x20;
// If the open fails or the file is busy, tries once more with OPEN_SHARED the other way.
inline constexpr OpenFlags OPEN_TOGGLE_SHARING = 0x40;
// With OPEN_CREATE: a '?' is only a character of the name.
inline constexpr OpenFlags OPEN_LITERAL_NAME = 0x80;

inline constexpr OpenFlags OPEN_SHARED_WRITE = OPEN_SHARED | OPEN_WRITE;

struct FileRange {
  uint64_t offset;
  uint64_t length;
};

class AFile : public EngineObject {
 public:
  AFile() = default;
  AFile(const AFile&) = delete;
  AFile& operator=(const AFile&) = delete;
  // Closes, ignoring failure, and deletes the file if that was asked for.
  ~AFile() override;

  // With a `buffer_size` of 0 every transfer goes to the system.
  void Open(OpenFlags flags, const std::string& path, size_t buffer_size = 0);
  void Reopen();
  // False, with the old mode back in force, if the new one cannot be had. Locks survive unless
  // write access is gained or given up.
  bool SetSharingMode(OpenFlags flags);
  void Close();
  void SetDeleteOnClose(bool delete_on_close) { delete_on_close_ = delete_on_close; }

  const std::string& GetName() const { return name_; }
  OpenFlags Flags() const { return flags_; }  // As granted, which may be less than was asked.
  bool IsShared() const { return flags_ & OPEN_SHARED; }
  bool IsWritable() const { return flags_ & OPEN_WRITE; }
  // Whether the file could be written, whatever this handle's access.
  bool CheckWritable() const;

  // Uses the caller's buffer from now on, and rewinds.
  void SetBuffer(ByteSpan buffer);

  // Answers the bytes read, fewer than asked at the end of the file. Without a buffer, a read that
  // finds nothing waits for another process to write, and raises after 20 seconds.
  size_t Read(ByteSpan destination);
  // Both raise unless all bytes are there; the second does not wait for them.
  void ReadAt(uint64_t offset, ByteSpan destination);
  void ReadPresent(uint64_t offset, ByteSpan destination);
  // Answers the bytes read: fewer at the end of the file, and none where the system fails the read,
  // which is no error to a reader that only reads on ahead.
  size_t ReadAhead(uint64_t offset, ByteSpan destination);
  // For a file without a buffer: whether these are the bytes there.
  bool Holds(uint64_t offset, ByteView expected) { return Handle().Holds(offset, expected); }
  void Write(ByteView source);
  void WriteAt(uint64_t offset, ByteView source);

  void Seek(uint64_t offset);
  uint64_t Position() const { return position_; }
  void SetEnd(uint64_t offset);
  uint64_t Size();

  // Hands a dirty buffer to the system.
  void Flush();
  // The same, and returns only when everything written is on disk.
  void FlushToDisk();
  // Puts the file's entry in its folder on disk.
  void FlushFolder();

  // These two do nothing unless the file is shared. A lock is waited for up to 5 seconds.
  void LockRange(FileRange range);
  void UnlockRange(FileRange range);
  // False only if the file is shared and nobody holds the range.
  bool TestRange(FileRange range) const { return !IsShared() || IsMarked(range); }

  // Marks are locks that are never waited for, and are held whether the file is shared or not.
  bool TryMark(FileRange range) { return Handle().TryLock(range.offset, range.length); }
  void Unmark(FileRange range);
  bool IsMarked(FileRange range) const {
    return file_ && file_->IsLocked(range.offset, range.length);
  }

  [[noreturn]] static void RaiseError(Message message);

 private:
  platform::File& Handle();
  bool CreateUniqueName();
  bool OpenHandle(OpenFlags flags);
  bool TryOpen(OpenFlags flags);

  size_t ReadFromSystem(uint64_t offset, ByteSpan destination);
  size_t ReadBuffered(ByteSpan destination);
  void WriteBuffered(ByteView source);
  void MoveWindow();

  std::string name_;
  std::optional<platform::File> file_;
  OpenFlags flags_ = 0;
  bool delete_on_close_ = false;
  uint64_t position_ = 0;

  // The buffer shows `fill_` bytes of the file from `window_` on; the position lies among them or
  // right behind them.
  Bytes own_buffer_;
  ByteSpan buffer_;
  uint64_t window_ = 0;
  size_t fill_ = 0;
  bool dirty_ = false;
};

// Clears away a companion file of which a crash has left only the name.
void RemoveIfEmpty(const std::string& path);

// Holds a byte range of a shared file until its scope ends.
class FileRangeLock {
 public:
  FileRangeLock(AFile& file, FileRange range) : file_(file), range_(range) {
    file.LockRange(range);
  }
  FileRangeLock(const FileRangeLock&) = delete;
  FileRangeLock& operator=(const FileRangeLock&) = delete;
  ~FileRangeLock() {
    ResultOf([&] { file_.UnlockRange(range_); });
  }

 private:
  AFile& file_;
  FileRange range_;
};

}  // namespace kestrune::engine
