#include "platform/system/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/system/file_calls.h"

namespace kestrune::platform {
namespace {

using Kind = FileOperation::Kind;

// The layer's own locks lie far past any data.
//
//   0              TRANSFER_IMAGE                  OPEN_MARK  WRITER_MARK  SOLE_WRITER_MARK
//   | callers' ... | a transfer in progress ...    | each open handle shares those that apply |
constexpr uint64_t TRANSFER_IMAGE = uint64_t{1} << 60;
constexpr uint64_t OPEN_MARK = uint64_t{1} << 62;
constexpr uint64_t WRITER_MARK = OPEN_MARK + 2;
constexpr uint64_t SOLE_WRITER_MARK = OPEN_MARK + 4;

constexpr mode_t NEW_FILE_MODE = 0666;
// Without O_NONBLOCK, opening a FIFO by mistake would wait for its other end.
constexpr int OPEN_FLAGS = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

FileCalls* file_calls = nullptr;

bool Fail(int error) {
  errno = error;
  return false;
}

bool Allowed(const FileOperation& operation) {
  return file_calls == nullptr || file_calls->Allow(operation) ||
         Fail(FileOperation::Changes(operation.kind) ? ENOSPC : EIO);
}

struct flock LockRequest(short type, uint64_t offset, uint64_t length) {
  struct flock request = {};
  request.l_type = type;
  request.l_whence = SEEK_SET;
  request.l_start = static_cast<off_t>(offset);
  request.l_len = static_cast<off_t>(length);
  return request;
}

bool SetLock(const Descriptor& file, int command, short type, uint64_t offset, uint64_t length) {
  struct flock request = LockRequest(type, offset, length);
  return TEMP_FAILURE_RETRY(fcntl(file.Number(), command, &request)) == 0;
}

// When the kernel cannot say, the range counts as held: nobody is taken for dead on a guess.
bool HeldByAnother(const Descriptor& file, uint64_t offset, uint64_t length) {
  struct flock request = LockRequest(F_WRLCK, offset, length);
  return fcntl(file.Number(), F_OFD_GETLK, &request) != 0 || request.l_type != F_UNLCK;
}

// Keeps a read and a write of the same bytes apart; the kernel lets them interleave.
class TransferLock {
 public:
  TransferLock(const Descriptor& file, short type, uint64_t offset, size_t length)
      : file_(file), offset_(TRANSFER_IMAGE + offset), length_(length) {
    SetLock(file_, F_OFD_SETLKW, type, offset_, length_);
  }
  TransferLock(const TransferLock&) = delete;
  ~TransferLock() { SetLock(file_, F_OFD_SETLK, F_UNLCK, offset_, length_); }

 private:
  const Descriptor& file_;
  uint64_t offset_;
  size_t length_;
};

std::optional<size_t> ReadAll(const Descriptor& file, uint64_t offset, ByteSpan buffer) {
  size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t count = TEMP_FAILURE_RETRY(pread(
        file.Number(), &buffer[done], buffer.size() - done, static_cast<off_t>(offset + done)));
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    done += static_cast<size_t>(count);
  }
  return done;
}

bool WriteAll(const Descriptor& file, uint64_t offset, ByteView data) {
  for (size_t done = 0; done < data.size();) {
    const ssize_t count = TEMP_FAILURE_RETRY(
        pwrite(file.Number(), &data[done], data.size() - done, static_cast<off_t>(offset + done)));
    if (count <= 0) return false;
    done += static_cast<size_t>(count);
  }
  return true;
}

std::optional<struct stat> StatusOfRegularFile(const Descriptor& file) {
  struct stat status;
  if (!file || fstat(file.Number(), &status) != 0) return std::nullopt;
  if (S_ISREG(status.st_mode)) return status;
  errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
  return std::nullopt;
}

}  // namespace

FileCalls* ReplaceFileCalls(FileCalls* calls) { return std::exchange(file_calls, calls); }

File::File(Descriptor descriptor, std::string path, Access access, Sharing sharing)
    : descriptor_(std::move(descriptor)),
      path_(std::move(path)),
      access_(access),
      sharing_(sharing) {}

std::optional<File> File::Open(const std::string& path, Access access, Sharing sharing) {
  Descriptor descriptor(
      open(path.c_str(), OPEN_FLAGS | (access == Access::READ ? O_RDONLY : O_RDWR)));
  if (!descriptor) return std::nullopt;
  File file(std::move(descriptor), path, access, sharing);
  if (!file.AnnounceSharing()) return std::nullopt;
  return file;
}

// Each handle sets its marks before it looks for the others', so of two that conflict at least
// one sees the other.
bool File::AnnounceSharing() {
  const auto mark = [&](uint64_t at) { return SetLock(descriptor_, F_OFD_SETLKW, F_RDLCK, at, 1); };
  const bool sole_writer = sharing_ == Sharing::READ;

  if (!mark(OPEN_MARK)) return false;
  const auto status = StatusOfRegularFile(descriptor_);
  if (!status) return false;
  if (status->st_nlink == 0) return Fail(ENOENT);  // Removed while we waited for the mark.

  if (IsWritable() && !mark(WRITER_MARK)) return false;
  if (sole_writer && !mark(SOLE_WRITER_MARK)) return false;
  if (IsWritable() && HeldByAnother(descriptor_, SOLE_WRITER_MARK, 1)) return Fail(EBUSY);
  if (sole_writer && HeldByAnother(descriptor_, WRITER_MARK, 1)) return Fail(EBUSY);
  return true;
}

bool File::SetSharing(Sharing sharing) {
  const bool granted = sharing == Sharing::READ &&
                       SetLock(descriptor_, F_OFD_SETLKW, F_RDLCK, SOLE_WRITER_MARK, 1) &&
                       !HeldByAnother(descriptor_, WRITER_MARK, 1);
  if (!granted) SetLock(descriptor_, F_OFD_SETLK, F_UNLCK, SOLE_WRITER_MARK, 1);
  sharing_ = granted ? Sharing::READ : Sharing::READ_WRITE;
  return sharing_ == sharing || Fail(EBUSY);
}

std::optional<size_t> File::ReadAt(uint64_t offset, ByteSpan buffer) const {
  if (!Allowed({Kind::READ, path_, offset})) return std::nullopt;
  if (sharing_ == Sharing::READ || buffer.empty()) return ReadAll(descriptor_, offset, buffer);
  const TransferLock lock(descriptor_, F_RDLCK, offset, buffer.size());
  return ReadAll(descriptor_, offset, buffer);
}

bool File::Holds(uint64_t offset, ByteView expected) const {
  Bytes found(expected.size());
  return ReadAll(descriptor_, offset, found) == found.size() && std::ranges::equal(found, expected);
}

bool File::WriteAt(uint64_t offset, ByteView data) {
  if (data.empty()) return true;
  if (!Allowed({Kind::WRITE, path_, offset, data})) return false;
  const TransferLock lock(descriptor_, F_WRLCK, offset, data.size());
  return WriteAll(descriptor_, offset, data);
}

std::optional<uint64_t> File::Size() const {
  const auto status = StatusOfRegularFile(descriptor_);
  if (!status) return std::nullopt;
  return status->st_size;
}

bool File::Resize(uint64_t size) {
  return Allowed({Kind::RESIZE, path_, size}) &&
         TEMP_FAILURE_RETRY(ftruncate(descriptor_.Number(), static_cast<off_t>(size))) == 0;
}

bool File::Flush() { return Allowed({Kind::FLUSH, path_}) && fdatasync(descriptor_.Number()) == 0; }

// The kernel does not show a handle its own locks, and would merge a second one into the first.
bool File::HoldsPartOf(Range range) const {
  return std::ranges::any_of(held_, [&](const Range& held) {
    return held.offset < range.offset + range.length && range.offset < held.offset + held.length;
  });
}

bool File::TryLock(uint64_t offset, uint64_t length) {
  if (HoldsPartOf({offset, length})) return Fail(EAGAIN);
  const short type = IsWritable() ? F_WRLCK : F_RDLCK;
  if (!SetLock(descriptor_, F_OFD_SETLK, type, offset, length)) return false;
  held_.push_back({offset, length});
  return true;
}

bool File::Unlock(uint64_t offset, uint64_t length) {
  if (std::erase(held_, Range{offset, length}) == 0) return Fail(ENOLCK);
  return SetLock(descriptor_, F_OFD_SETLK, F_UNLCK, offset, length);
}

bool File::IsLocked(uint64_t offset, uint64_t length) const {
  return HoldsPartOf({offset, length}) || HeldByAnother(descriptor_, offset, length);
}

bool CreateNewFile(const std::string& path) {
  return Allowed({Kind::CREATE, path}) &&
         Descriptor(open(path.c_str(), OPEN_FLAGS | O_WRONLY | O_CREAT | O_EXCL, NEW_FILE_MODE));
}

bool RemoveFile(const std::string& path) {
  // Holding the mark alone keeps openers waiting until the name is gone. A file that we may not
  // write can only be asked.
  Descriptor file(open(path.c_str(), OPEN_FLAGS | O_RDWR));
  if (file) {
    if (!SetLock(file, F_OFD_SETLK, F_WRLCK, OPEN_MARK, 1)) return Fail(EBUSY);
  } else {
    file = Descriptor(open(path.c_str(), OPEN_FLAGS | O_RDONLY));
    if (file && HeldByAnother(file, OPEN_MARK, 1)) return Fail(EBUSY);
  }
  return Allowed({Kind::REMOVE, path}) && unlink(path.c_str()) == 0;
}

bool FlushFolderOf(const std::string& path) {
  if (!Allowed({Kind::FLUSH_FOLDER, path})) return false;
  const std::filesystem::path name = std::filesystem::path(path).remove_filename() / ".";
  const Descriptor folder(open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return folder && fsync(folder.Number()) == 0;
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool FolderExists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(path, ignored);
}

bool MayWriteFile(const std::string& path) {
  return faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  std::error_code ignored;
  return std::filesystem::equivalent(a, b, ignored);
}

std::string RealPath(const std::string& path) {
  std::error_code error;
  const std::string real = std::filesystem::canonical(path, error);
  return error ? path : real;
}

std::string AbsolutePath(const std::string& path) { return std::filesystem::absolute(path); }

std::optional<std::string> ReadWholeFile(const std::string& path, size_t limit) {
  if (!Allowed({Kind::READ, path})) return std::nullopt;
  const Descriptor file(open(path.c_str(), OPEN_FLAGS | O_RDONLY));
  const auto status = StatusOfRegularFile(file);
  if (!status) return std::nullopt;
  if (static_cast<uint64_t>(status->st_size) > limit) {
    errno = EFBIG;
    return std::nullopt;
  }
  std::string contents(static_cast<size_t>(status->st_size), '\0');
  const auto count =
      ReadAll(file, 0, {reinterpret_cast<uint8_t*>(contents.data()), contents.size()});
  if (!count) return std::nullopt;
  contents.resize(*count);
  return contents;
}

bool ReplaceWholeFile(const std::string& path, std::string_view contents) {
  // A symbolic link stays one: it is the file behind it that is replaced.
  std::error_code error;
  const std::string target = std::filesystem::weakly_canonical(path, error);
  if (error) return Fail(error.value());
  struct stat old;
  const bool existed = stat(target.c_str(), &old) == 0;
  if (existed && !MayWriteFile(target)) return false;

  const std::string draft = target + ".new" + std::to_string(gettid());
  unlink(draft.c_str());
  const Descriptor file(
      open(draft.c_str(), OPEN_FLAGS | O_WRONLY | O_CREAT | O_EXCL, NEW_FILE_MODE));
  if (!file) return false;
  if ((!existed || fchmod(file.Number(), old.st_mode & ALLPERMS) == 0) &&
      Allowed({Kind::WRITE, draft, 0, AsBytes(contents)}) && WriteAll(file, 0, AsBytes(contents)) &&
      fsync(file.Number()) == 0 && rename(draft.c_str(), target.c_str()) == 0) {
    return FlushFolderOf(target);
  }
  const int reason = errno;
  unlink(draft.c_str());
  return Fail(reason);
}

}  // namespace kestrune::platform
