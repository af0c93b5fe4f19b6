#include "engine/storage/streams/blob.h"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/storage/pages/damage.h"
#include "engine/storage/streams/virtual_blocks.h"
#include "engine/storage/streams/virtual_page.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

// With its links, a full buffer is exactly a page's largest block.
constexpr size_t FIRST_PAYLOAD = VirtualPage::MAX_BLOCK_LENGTH - VirtualPage::LINK_SIZE;
constexpr size_t LATER_PAYLOAD = FIRST_PAYLOAD - VirtualPage::LINK_SIZE;

}  // namespace

BlobStream::~BlobStream() {
  ResultOf([this] { Close(); });
}

void BlobStream::Open(BlockCategory category, PageStore& store, PageAccess access) {
  // A closed stream holds nothing: a reader that opens one record after another closes each once.
  if (IsOpen()) Close();
  discard_on_close_ = false;
  store_ = &store;
  category_ = category;
  access_ = access;
  stamp_ = store.Stamp();
  start_ = {};
}

BlockAddress BlobStream::WriteChain(BlockCategory category, PageStore& store, ByteView data) {
  if (!data.empty() && data.size() <= FIRST_PAYLOAD) return WriteBlocks(store, {}, data, category);
  BlobStream stream;
  stream.OpenWrite(category, store);
  stream.Write(data);
  stream.Flush();
  return stream.StartAddress();
}

BlockAddress BlobStream::ReplaceChain(BlockCategory category, PageStore& store, BlockAddress old,
                                      ByteView data) {
  if (!data.empty() && data.size() <= FIRST_PAYLOAD)
    return ReplaceBlocks(store, old, data, category);
  FreeBlockChain(store, old, category);
  return WriteChain(category, store, data);
}

BlockAddress BlobStream::CopyChain(BlockCategory category, PageStore& store, BlobStream& source) {
  std::array<uint8_t, FIRST_PAYLOAD> head;
  const ByteView first = ByteView(head).first(source.Read(head));
  if (!source.HasMore()) return WriteChain(category, store, first);
  BlobStream stream;
  stream.OpenWrite(category, store);
  stream.Write(first);
  stream.CopyAll(source);
  return stream.StartAddress();
}

void BlobStream::OpenWrite(BlockCategory category, PageStore& store) {
  Open(category, store, PageAccess::READ);
  SetWindow(buffer_.emplace().Data().first(FIRST_PAYLOAD));
}

void BlobStream::OpenRead(BlockCategory category, PageStore& store, BlockAddress start,
                          PageAccess access) {
  Open(category, store, access);
  ReadFrom(start);
}

void BlobStream::OpenNextRead(BlockCategory category, PageStore& store, BlockAddress start) {
  const bool keeps_page = IsOpen() && !IsWriting() && !discard_on_close_ && store_ == &store &&
                          access_ == PageAccess::READ && stamp_ == store.Stamp() &&
                          !start.IsNull() && start.page == page_.Number();
  if (keeps_page) {
    // The same store in the same version: only what belongs to the last chain is let go.
    category_ = category;
    SetWindow({});
    current_ = previous_ = next_ = {};
  } else {
    Open(category, store, PageAccess::READ);
  }
  ReadFrom(start);
}

// Not Rewind(): reading back the address just stored would wait for it.
void BlobStream::ReadFrom(BlockAddress start) {
  start_ = start;
  if (!start.IsNull()) ShowBlock(start, Site{537});
}

void BlobStream::Close() {
  if (IsWriting() || discard_on_close_) {
    Discard();
  } else {
    Abandon();
  }
}

void BlobStream::Discard() {
  PageStore* const store = store_;
  Abandon();
  if (store) FreeBlockChain(*store, std::exchange(start_, {}), category_);
}

void BlobStream::Abandon() noexcept {
  begin_ = position_ = end_ = nullptr;
  page_.Release();
  buffer_.reset();
  current_ = previous_ = next_ = {};
  discard_on_close_ = false;
  store_ = nullptr;
}

void BlobStream::SetWindow(ByteSpan bytes) {
  begin_ = position_ = bytes.data();
  end_ = begin_ + bytes.size();
}

void BlobStream::Write(ByteView data) {
  if (!IsWriting()) Throw(IMPOSSIBLE_ARGUMENT);
  while (!data.empty()) {
    // A full buffer waits for more, since the last block of a chain is stored differently.
    if (position_ == end_) StoreFullBuffer();
    const size_t count = std::min<size_t>(data.size(), end_ - position_);
    position_ = std::copy_n(data.data(), count, position_);
    data = data.subspan(count);
  }
}

void BlobStream::StoreFullBuffer() {
  const WrittenBlock block =
      WriteBlockChain(*store_, current_, true, {begin_, position_}, category_);
  if (current_) {
    FinishBlockChain(*store_, current_, block.first);
  } else {
    start_ = block.first;
  }
  current_ = block.last;
  SetWindow(buffer_->Data().first(LATER_PAYLOAD));
}

void BlobStream::Flush() {
  if (!IsWriting()) return;
  const BlockAddress last = WriteBlocks(*store_, current_, {begin_, position_}, category_);
  if (start_.IsNull()) start_ = last;
  SetWindow({});
  buffer_.reset();
  // The writing may have gone on over several levels, each with a later stamp.
  stamp_ = store_->Stamp();
  Rewind();
}

// Hands up to `count` bytes to `take`, a window at a time. Returns how many.
template <typename Take>
size_t BlobStream::TakeBytes(size_t count, Take take) {
  size_t taken = 0;
  while (taken < count && HasMore()) {
    const ByteView piece = Window().first(std::min(count - taken, Window().size()));
    take(piece, taken);
    Consume(piece.size());
    taken += piece.size();
  }
  return taken;
}

size_t BlobStream::Read(ByteSpan buffer) {
  return TakeBytes(buffer.size(),
                   [&](ByteView piece, size_t at) { StoreBytes(buffer, at, piece); });
}

Bytes BlobStream::ReadRest() {
  if (IsWriting()) Throw(IMPOSSIBLE_ARGUMENT);
  Bytes rest;
  for (;; ShowNextBlock()) {
    AppendBytes(rest, Window());
    position_ = end_;
    if (next_.IsNull()) return rest;
  }
}

size_t BlobStream::Skip(size_t count) {
  return count - TakeBytes(count, [](ByteView, size_t) {});
}

size_t BlobStream::CopyFrom(BlobStream& other, size_t count) {
  return other.TakeBytes(count, [this](ByteView piece, size_t) { Write(piece); });
}

void BlobStream::CopyAll(BlobStream& other) {
  CopyFrom(other, std::numeric_limits<size_t>::max());
  Flush();
}

bool BlobStream::FillWindow() {
  while (position_ == end_) {
    if (!NextBlock()) return false;
  }
  return true;
}

bool BlobStream::FillWindowBackward() {
  while (position_ == begin_) {
    if (!PrevBlock()) return false;
  }
  return true;
}

void BlobStream::SeekTo(Bookmark bookmark) {
  if (IsWriting()) Throw(IMPOSSIBLE_ARGUMENT);
  if (!IsOpen() || bookmark.block.IsNull()) return;
  ShowBlock(bookmark.block, Site{537});
  CheckSound(bookmark.offset <= Window().size());
  Consume(bookmark.offset);
}

void BlobStream::LoadBlock() { SeekTo({current_, 0}); }

bool BlobStream::NextBlock() {
  if (IsWriting()) {
    StoreFullBuffer();
    return true;
  }
  if (next_.IsNull()) return false;
  try {
    ShowNextBlock();
  } catch (const EngineError& error) {
    // A request that has consumed part of a stream cannot simply be run again.
    if (error.Code() == RESTART_REQUEST) ThrowTraced("blob", __LINE__, BLOCK_CHAIN_CHANGED);
    throw;
  }
  return true;
}

// Every link is checked against the one that comes back, and the first block has none: so a chain
// can neither loop nor lead into another.
void BlobStream::ShowNextBlock() {
  const BlockAddress left = current_;
  ShowBlock(next_, Site{665});
  CheckLinkBack(previous_ == left);
}

bool BlobStream::PrevBlock() {
  position_ = begin_;
  if (previous_.IsNull()) return false;
  const BlockAddress left = current_;
  ShowBlock(previous_, Site{728});
  CheckLinkBack(next_ == left);
  position_ = end_;
  return true;
}

// Nothing of a block that belongs elsewhere may be read, even by a caller that goes on.
void BlobStream::CheckLinkBack(bool links_back) {
  if (links_back) return;
  SetWindow({});
  previous_ = next_ = {};
  RaiseDamaged();
}

// Until all is known to be well, the stream stays where it is.
void BlobStream::ShowBlock(BlockAddress address, Site site) {
  // Made in place: a page reference copied just after the store wrote it waits for the writes.
  PinnedPage other =
      address.page == page_.Number() ? PinnedPage() : PinnedPage(*store_, access_, address.page);
  const PageBytes bytes = other ? other.Data() : page_.Data();
  if (DiskPage(bytes).Stamp() > stamp_) Raise(Message::CHAIN_CHANGED, site);

  const VirtualPage::UsedBlock block = VirtualPage(bytes, address.page).ReadBlock(address.offset);
  CheckSound(block.previous.IsNull() == (address == start_));
  SetWindow(block.data);
  current_ = address;
  previous_ = block.previous;
  next_ = block.next;
  if (other) page_ = std::move(other);
}

}  // namespace kestrune::engine
