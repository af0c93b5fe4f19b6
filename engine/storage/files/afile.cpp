/*
 * Opens one platform file, moves bytes to and from it, and locks ranges of it. Open settles the
 * name, gets a handle and installs the buffer; from then on Read and Write work at `position_`,
 * either straight on the handle or through a window of the file held in memory. Changed bytes stay
 * in that window until Flush, which runs before the window moves, before the handle is closed and
 * before the reads that go round the buffer.
 */
#include "engine/storage/files/afile.h"

#include <algorithm>
#include <cinttypes>
#include <vector>

#include "engine/storage/files/paths.h"
#include "engine/storage/files/patience.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

constexpr std::chrono::seconds READ_PATIENCE{20};
constexpr std::chrono::seconds LOCK_PATIENCE{5};
constexpr size_t MAX_COUNTER_DIGITS = 6;
// Whoever holds this byte of a shared file keeps new openers out.
constexpr FileRange BUSY_BYTE{0, 1};

platform::Sharing SharingOf(OpenFlags flags) {
  return flags & OPEN_SHARED ? platform::Sharing::READ_WRITE : platform::Sharing::READ;
}

// Where the counter's digits go. A '?' in the name of a folder is left alone.
std::vector<size_t> CounterPlaces(const std::string& path) {
  std::vector<size_t> places;
  for (size_t i = SplitPath(path).folder.size(); i < path.size(); ++i) {
    if (path[i] == '?' && places.size() < MAX_COUNTER_DIGITS) places.push_back(i);
  }
  return places;
}

// False when the counter has run out.
bool StepCounter(std::string& path, const std::vector<size_t>& places) {
  // Counts up from the last digit with a carry: "09" becomes "10", while "99" wraps to "00" and
  // answers false.
  for (auto place = places.rbegin(); place != places.rend(); ++place) {
    if (path[*place]++ != '9') return true;
    path[*place] = '0';
  }
  return false;
}

}  // namespace

AFile::~AFile() {
  // What is still in the buffer would go into a file about to be deleted, so Close is given
  // nothing to flush.
  if (delete_on_close_) dirty_ = false;
  ResultOf([&] { Close(); });
  file_.reset();
  if (delete_on_close_ && !name_.empty()) platform::RemoveFile(name_);
}

void AFile::Open(OpenFlags flags, const std::string& path, size_t buffer_size) {
  Close();
  name_ = path;
  const bool creating = flags & OPEN_CREATE;
  bool present = true;
  if (creating && !(flags & OPEN_LITERAL_NAME) && !CounterPlaces(path).empty()) {
    present = CreateUniqueName();
  } else if (creating) {
    present = platform::CreateNewFile(name_) || platform::FileExists(name_);
  }
  if (!present || !OpenHandle(flags & ~(OPEN_CREATE | OPEN_LITERAL_NAME))) {
    name_.clear();
    RaiseError(creating ? Message::CANNOT_CREATE_FILE : Message::CANNOT_OPEN_FILE);
  }
  own_buffer_.resize(buffer_size);
  SetBuffer(own_buffer_);
  Trace(TRACE_AFILE, "Opening (%d) %s\r\n", file_->Number(), name_.c_str());
}

// Creation is exclusive, so two processes never get the same name.
bool AFile::CreateUniqueName() {
  const std::vector<size_t> places = CounterPlaces(name_);
  for (const size_t place : places) name_[place] = '0';
  do {
    if (platform::FileExists(name_)) continue;
    if (platform::CreateNewFile(name_)) return true;
    // Creation failed though the name is free, so the cause is no clash of names and the search
    // ends. If the file is there now, another process took the name in between, and the next
    // number is tried.
    if (!platform::FileExists(name_)) return false;
  } while (StepCounter(name_, places));
  return false;
}

bool AFile::OpenHandle(OpenFlags flags) {
  const bool may_toggle = flags & OPEN_TOGGLE_SHARING;
  const bool asked_shared = flags & OPEN_SHARED;
  const bool may_drop_write = flags & OPEN_READ_ONLY_FALLBACK;
  if (may_drop_write && !CheckWritable()) flags &= ~OPEN_WRITE;

  // Sharing is added before write access is given up, and each can change only once, so there are
  // at most three tries.
  while (!TryOpen(flags)) {
    if (may_toggle && !(flags & OPEN_SHARED)) {
      flags |= OPEN_SHARED;
    } else if (may_drop_write && (flags & OPEN_WRITE)) {
      flags &= ~OPEN_WRITE;
    } else {
      return false;
    }
  }
  if (!IsShared() || !IsMarked(BUSY_BYTE)) return true;
  // The shared handle must go before the file is tried again unshared, and must not stay open when
  // the busy error is raised.
  file_.reset();
  // Only a caller that asked for sharing goes on to an unshared try; one that was switched to
  // sharing above has failed unshared already.
  if (!may_toggle || !asked_shared) RaiseError(Message::FILE_BUSY);
  return TryOpen(flags & ~OPEN_SHARED);
}

bool AFile::TryOpen(OpenFlags flags) {
  const auto access = flags & OPEN_WRITE ? platform::Access::READ_WRITE : platform::Access::READ;
  file_ = platform::File::Open(name_, access, SharingOf(flags));
  if (file_) flags_ = flags;
  return file_.has_value();
}

void AFile::Reopen() {
  Close();
  if (!OpenHandle(flags_)) RaiseError(Message::CANNOT_OPEN_FILE);
}

bool AFile::SetSharingMode(OpenFlags flags) {
  if (file_ && (flags & OPEN_WRITE) == (flags_ & OPEN_WRITE)) {
    if (!file_->SetSharing(SharingOf(flags))) return false;
    flags_ = flags;
    return true;
  }
  const OpenFlags old_flags = flags_;
  Close();
  // Reopen takes its mode from `flags_`, so the new mode has to be there first.
  flags_ = flags;
  if (ResultOf([&] { Reopen(); }) == 0) return true;
  if (!TryOpen(old_flags)) RaiseError(Message::CANNOT_OPEN_FILE);
  return false;
}

void AFile::Close() {
  if (!file_) return;
  Flush();
  Trace(TRACE_AFILE, "Closing (%d) %s\r\n", file_->Number(), name_.c_str());
  const bool closed = file_->Close();
  // The handle is let go before the error is raised, so the destructor does not try a failed close
  // again.
  file_.reset();
  if (!closed) RaiseError(Message::CANNOT_CLOSE_FILE);
}

bool AFile::CheckWritable() const { return platform::MayWriteFile(name_); }

platform::File& AFile::Handle() {
  if (!file_) RaiseError(Message::CANNOT_OPEN_FILE);
  return *file_;
}

void AFile::SetBuffer(ByteSpan buffer) {
  position_ = 0;
  // This flushes through the old buffer, so it must come before the new one is installed.
  MoveWindow();
  buffer_ = buffer;
}

size_t AFile::ReadFromSystem(uint64_t offset, ByteSpan destination) {
  const auto count = Handle().ReadAt(offset, destination);
  if (!count) RaiseError(Message::CANNOT_READ_FILE);
  return *count;
}

size_t AFile::Read(ByteSpan destination) {
  // An empty request goes the buffered way too, where it answers 0 at once; below, its count of 0
  // would look like the end of the file and be waited on.
  if (!buffer_.empty() || destination.empty()) return ReadBuffered(destination);
  size_t count = 0;
  for (Patience patience(READ_PATIENCE); (count = ReadFromSystem(position_, destination)) == 0;) {
    if (patience.Pause()) continue;
    Trace(TRACE_EXCEPTION, "KBXSRV_ERROR Reading %s @ %" PRIu64 "\r\n", name_.c_str(), position_);
    RaiseError(Message::CANNOT_READ_FILE);
  }
  position_ += count;
  return count;
}

size_t AFile::ReadBuffered(ByteSpan destination) {
  size_t done = 0;
  while (done < destination.size()) {
    if (position_ == window_ + fill_) {
      MoveWindow();
      fill_ = ReadFromSystem(window_, buffer_);
      if (fill_ == 0) break;
    }
    const size_t cursor = position_ - window_;
    const size_t count = std::min(destination.size() - done, fill_ - cursor);
    StoreBytes(destination, done, Slice(buffer_, cursor, count));
    done += count;
    position_ += count;
  }
  return done;
}

void AFile::ReadAt(uint64_t offset, ByteSpan destination) {
  Seek(offset);
  if (Read(destination) < destination.size()) RaiseError(Message::SHORT_READ);
}

void AFile::ReadPresent(uint64_t offset, ByteSpan destination) {
  // The read goes round the buffer and leaves the position alone, so changed bytes must reach the
  // system first.
  Flush();
  if (ReadFromSystem(offset, destination) < destination.size()) RaiseError(Message::SHORT_READ);
}

size_t AFile::ReadAhead(uint64_t offset, ByteSpan destination) {
  Flush();
  return Handle().ReadAt(offset, destination).value_or(0);
}

void AFile::Write(ByteView source) {
  if (!buffer_.empty()) return WriteBuffered(source);
  if (!Handle().WriteAt(position_, source)) RaiseError(Message::CANNOT_WRITE_FILE);
  position_ += source.size();
}

void AFile::WriteBuffered(ByteView source) {
  while (!source.empty()) {
    // Without the move, `count` would be 0 in a full window and the loop would never end.
    if (position_ == window_ + buffer_.size()) MoveWindow();
    const size_t cursor = position_ - window_;
    const size_t count = std::min(source.size(), buffer_.size() - cursor);
    StoreBytes(buffer_, cursor, source.first(count));
    source = source.subspan(count);
    position_ += count;
    // Writing over earlier bytes must not shorten the window: with 100 bytes held, 20 written at
    // cursor 10 leave 100, not 30.
    fill_ = std::max(fill_, cursor + count);
    dirty_ = true;
  }
  if (position_ == window_ + buffer_.size()) MoveWindow();
}

void AFile::WriteAt(uint64_t offset, ByteView source) {
  Seek(offset);
  Write(source);
}

// Starts an empty window at the position.
void AFile::MoveWindow() {
  Flush();
  window_ = position_;
  fill_ = 0;
}

void AFile::Seek(uint64_t offset) {
  // The place right behind the held bytes counts as inside, so that appending goes on in the same
  // window: with 200 bytes held from 1000, a seek to 1200 stays and one to 1201 moves the window.
  const bool inside_window = offset >= window_ && offset <= window_ + fill_;
  if (!inside_window) Flush();
  position_ = offset;
  if (!inside_window) MoveWindow();
}

void AFile::SetEnd(uint64_t offset) {
  // What the buffer holds past the new end is never written.
  fill_ = offset <= window_ ? 0 : std::min<uint64_t>(fill_, offset - window_);
  position_ = window_;
  // Writes what was kept: when the window holds 200 changed bytes from 1000, an end at 1050 leaves
  // 50 to write.
  MoveWindow();
  Seek(offset);
  if (!Handle().Resize(offset)) RaiseError(Message::CANNOT_WRITE_FILE);
}

uint64_t AFile::Size() {
  const auto size = Handle().Size();
  if (!size) RaiseError(Message::CANNOT_READ_FILE);
  // Unwritten bytes may reach past the end that the system knows: a size of 1000 there and 200
  // bytes held from 900 make 1100.
  return dirty_ ? std::max(*size, window_ + fill_) : *size;
}

// All that the buffer holds is written, not only what lies before the position: a seek back must
// lose nothing.
void AFile::Flush() {
  if (!dirty_) return;
  if (!Handle().WriteAt(window_, buffer_.first(fill_))) RaiseError(Message::CANNOT_WRITE_FILE);
  // Cleared only after the write has succeeded, so that a later flush can try the same bytes
  // again.
  dirty_ = false;
}

void AFile::FlushToDisk() {
  Flush();
  if (!Handle().Flush()) RaiseError(Message::CANNOT_WRITE_FILE);
}

void AFile::FlushFolder() {
  if (!platform::FlushFolderOf(name_)) RaiseError(Message::CANNOT_WRITE_FILE);
}

void AFile::LockRange(FileRange range) {
  if (!IsShared() || TryMark(range)) return;
  Trace(TRACE_AFILE, "Waiting for Lock\r\n");
  for (Patience patience(LOCK_PATIENCE); patience.Pause();) {
    if (TryMark(range)) return;
  }
  Trace(TRACE_EXCEPTION, "KBXSRV_ERROR Locking %s @ %" PRIu32 "%" PRIu32 "\r\n", name_.c_str(),
        static_cast<uint32_t>(range.offset), static_cast<uint32_t>(range.offset >> 32));
  RaiseError(Message::LOCK_TIMED_OUT);
}

void AFile::UnlockRange(FileRange range) {
  // Asks the same question as LockRange, so a range locked while the file was shared must be
  // unlocked while it still is.
  if (IsShared()) Unmark(range);
}

void AFile::Unmark(FileRange range) {
  if (!Handle().Unlock(range.offset, range.length)) RaiseError(Message::CANNOT_UNLOCK);
}

void RemoveIfEmpty(const std::string& path) {
  if (platform::ReadWholeFile(path, 0)) platform::RemoveFile(path);
}

void AFile::RaiseError(Message message) { Raise(message, Site{1399}); }

}  // namespace kestrune::engine
