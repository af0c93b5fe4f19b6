/*
 * Wraps a platform file with open flags and a write position, and offers helpers for file names.
 * Open must succeed before Size, ReadAll or Write. Open itself answers false on failure, while the
 * others raise an error that carries one of the sites below. Write moves the position; ReadAll
 * starts at 0 and leaves it alone.
 */
#include "gateway/base/gateway_file.h"

#include <cctype>
#include <cerrno>
#include <random>

#include "gateway/base/gateway_error.h"
#include "platform/system/process.h"

namespace kestrune::gateway {
namespace {

namespace fs = std::filesystem;

constexpr Site OPENING = {Source::FILE_OPEN, 120};
constexpr Site POSITIONING = {Source::FILE_ACCESS, 96};
constexpr Site READING = {Source::FILE_ACCESS, 117};
constexpr Site WRITING = {Source::FILE_ACCESS, 140};

// In the words of a person, for the failures that people meet and can mend.
std::string Reason(int error) {
  switch (error) {
    case ENOENT: return "the file does not exist";
    case EACCES:
    case EPERM: return "permission denied";
    case EISDIR: return "that is a folder";
    case EINVAL: return "that is not a regular file";  // As a device or a pipe.
    case EBUSY: return "the file is in use by another program";
    case EFBIG: return "the file is too large";
  }
  std::string text = platform::SystemErrorText(error);
  // The text follows a colon, hence the small letter. The cast matters because tolower is
  // undefined for negative values.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

std::string FileOpenFailure(std::string_view name, int error) {
  const std::string file = name.empty() ? std::string("A file without a name") : std::string(name);
  return error == 0 ? file : file + ": " + Reason(error);
}

std::optional<GatewayFile::Information> GatewayFile::FileExists(const std::string& path) {
  std::error_code error;
  const uint64_t size = fs::file_size(path, error);
  if (error) return std::nullopt;
  return Information{size, fs::last_write_time(path, error)};
}

std::string GatewayFile::MergePath(const std::string& path, const std::string& pattern) {
  const fs::path base = path, wanted = pattern;
  // With the path "/log/a.txt", the pattern "b" gives "/log/b.txt" and "/x/b" gives "/x/b.txt".
  return (wanted.has_parent_path() ? wanted : base).parent_path() /
         ((wanted.has_stem() ? wanted : base).stem() +=
          (wanted.has_extension() ? wanted : base).extension());
}

std::string GatewayFile::FillUniqueName(const std::string& pattern) {
  std::random_device random;
  std::uniform_int_distribution<int> digits('0', '9');
  std::string name = pattern;
  do {
    // Without a slash, npos + 1 wraps to 0 and the whole name is searched. The '?' are looked up
    // in `pattern`, which still has them when a taken name calls for another round.
    for (size_t i = pattern.rfind('/') + 1; i < pattern.size(); ++i) {
      if (pattern[i] == '?') name[i] = static_cast<char>(digits(random));
    }
  } while (name != pattern && platform::FileExists(name));
  return name;
}

bool GatewayFile::Open(const std::string& name, uint16_t flags) {
  using platform::Access, platform::Sharing;
  // Comes first, so that a failed Open leaves no earlier file open.
  Close();
  if (flags & (CREATE_EMPTY | CREATE_NEW)) {
    // For CREATE_EMPTY a failure here is not final, as the file may exist already; it is then
    // opened and emptied below. With both flags, CREATE_NEW decides.
    if (!platform::CreateNewFile(name) && (flags & CREATE_NEW)) return false;
  }
  file_ = platform::File::Open(name, flags & READ_WRITE ? Access::READ_WRITE : Access::READ,
                               flags & DENY_WRITING ? Sharing::READ : Sharing::READ_WRITE);
  // A file that cannot be emptied is closed again, which makes Open answer false.
  if (file_ && (flags & CREATE_EMPTY) && !file_->Resize(0)) Close();
  flags_ = flags;
  position_ = 0;
  return IsOpen();
}

void GatewayFile::OpenOrRaise(const std::string& name, uint16_t flags) {
  if (Open(name, flags)) return;
  const int error = platform::LastSystemError();
  Raise(ErrorCode::FILE_OPEN, error, OPENING, FileOpenFailure(name, error));
}

uint64_t GatewayFile::Size() const {
  const std::optional<uint64_t> size = file_.value().Size();
  if (!size) RaiseSystemError(ErrorCode::FILE_OPERATION, POSITIONING);
  return *size;
}

std::string GatewayFile::ReadAll(size_t limit) {
  const uint64_t size = Size();
  // A file of exactly `limit` bytes is still read.
  if (size > limit) Raise(ErrorCode::FILE_READ, 0, READING, "The file is too large");
  Bytes contents(size);
  // A short read counts as a failure, as when the file shrinks after its size was taken.
  if (file_->ReadAt(0, contents) != size) RaiseSystemError(ErrorCode::FILE_READ, READING);
  return std::string(AsText(contents));
}

void GatewayFile::Write(std::string_view text) {
  // The end is looked up for each write, because the file may have grown through another handle
  // since the last one.
  if (flags_ & APPEND) position_ = Size();
  if (!file_.value().WriteAt(position_, AsBytes(text))) {
    RaiseSystemError(ErrorCode::FILE_WRITE, WRITING);
  }
  // Reached only after a successful write, so a failed one leaves the position where it was.
  position_ += text.size();
}

}  // namespace kestrune::gateway
