// A buffered stream of bytes over one chain of virtual blocks.
#pragma once

#include <optional>

#include "engine/storage/pages/page_store.h"
#include "engine/storage/streams/block_address.h"
#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {

// A stream writes a chain from start to end and then reads it, or reads a stored one, both ways.
// It shows one block at a time, its window, and keeps that block's page pinned. It never mixes two
// versions of a chain: a page that changed after the stream was opened raises "chain changed".
//
// A stream must be closed before its store goes, and before the level that wrote its chain is
// aborted; failing that, Abandon() it.
class BlobStream : public EngineObject {
 public:
  static constexpr int END_OF_DATA = -1;

  // A place in a chain that is being read.
  struct Bookmark {
    BlockAddress block;
    uint16_t offset = 0;
  };

  BlobStream() = default;
  BlobStream(const BlobStream&) = delete;
  BlobStream& operator=(const BlobStream&) = delete;

  // Closes the stream. A chain that cannot be freed is left to the abort of its level.
  ~BlobStream() override;

  // Writes `data` as a new chain, as a stream would, and returns its address. No stream is needed
  // where the data fits one block.
  static BlockAddress WriteChain(BlockCategory category, PageStore& store, ByteView data);
  // The same with all that `source` has left.
  static BlockAddress CopyChain(BlockCategory category, PageStore& store, BlobStream& source);
  // Frees the chain at `old`, and writes `data` as a new chain.
  static BlockAddress ReplaceChain(BlockCategory category, PageStore& store, BlockAddress old,
                                   ByteView data);

  // Both close the stream first. A null `start` reads as an empty chain.
  void OpenWrite(BlockCategory category, PageStore& store);
  void OpenRead(BlockCategory category, PageStore& store, BlockAddress start,
                PageAccess access = PageAccess::READ);

  // As OpenRead, for a reader that goes from chain to chain of a store that nothing changes
  // between them but a commit, which shows another version. Neighbouring records often begin on
  // one page: the page that the stream holds stays pinned if the next chain begins there and the
  // store shows the same version. A page changed within a version would be read as it was.
  void OpenNextRead(BlockCategory category, PageStore& store, BlockAddress start);

  // Frees the chain if it is unfinished or marked for discarding.
  void Close();

  // Closes, and frees the chain.
  void Discard();

  // Closes, and leaves the chain as it is, finished or not.
  void Abandon() noexcept;

  // Marks the chain as temporary. Opening clears the mark.
  void SetDiscardOnClose(bool discard = true) { discard_on_close_ = discard; }

  bool IsOpen() const { return store_ != nullptr; }
  bool IsWriting() const { return buffer_.has_value(); }
  PageStore* Store() const { return store_; }

  // What a record keeps in order to name the chain. A writer knows it only after Flush.
  BlockAddress StartAddress() const { return start_; }

  // Writing.

  void Write(ByteView data);
  void WriteByte(uint8_t byte) {
    if (position_ == end_) NextBlock();
    *position_++ = byte;
  }

  // Writes up to `count` of the bytes that `other` reads. Returns how many.
  size_t CopyFrom(BlobStream& other, size_t count);

  // Writes all that `other` has left, and flushes.
  void CopyAll(BlobStream& other);

  // Finishes the chain. The stream is then a reader at its start. Does nothing for a reader.
  void Flush();

  // Reading.

  // Returns the number of bytes read, which falls short only at the end.
  size_t Read(ByteSpan buffer);

  // All that is left. Since the caller gets all or nothing, a restart passes as a restart.
  Bytes ReadRest();

  // Returns the part of `count` that could not be skipped.
  size_t Skip(size_t count);

  // The next byte or the one before, or END_OF_DATA.
  int ReadByte() { return HasMore() ? *position_++ : END_OF_DATA; }
  int ReadByteBackward() { return HasEarlier() ? *--position_ : END_OF_DATA; }

  // Whether a byte lies ahead, or behind. If so, the window is moved onto it.
  bool HasMore() { return position_ != end_ || FillWindow(); }
  bool HasEarlier() { return position_ != begin_ || FillWindowBackward(); }

  // For a decoder's inner loop: the unread bytes of the window, and taking some of them.
  ByteView Window() const { return {position_, end_}; }
  void Consume(size_t count) { position_ += count; }

  // Back to the first byte.
  void Rewind() { SeekTo({start_, 0}); }

  Bookmark Tell() const { return {current_, static_cast<uint16_t>(position_ - begin_)}; }
  void SeekTo(Bookmark bookmark);

  // Moving the window.

  // A writer stores its full buffer. A reader goes to the start of the next block, if there is one.
  bool NextBlock();

  // Goes to the end of the previous block or, if there is none, to the start of this one.
  bool PrevBlock();

  // Goes to the start of the current block. Kept: it is one of the stream's published moves,
  // though the stream itself seeks directly.
  void LoadBlock();

 private:
  void Open(BlockCategory category, PageStore& store, PageAccess access);
  void ReadFrom(BlockAddress start);
  template <typename Take>
  size_t TakeBytes(size_t count, Take take);
  bool FillWindow();
  bool FillWindowBackward();
  void StoreFullBuffer();
  void ShowNextBlock();
  void ShowBlock(BlockAddress address, Site site);
  void CheckLinkBack(bool links_back);
  void SetWindow(ByteSpan bytes);

  uint8_t* begin_ = nullptr;
  uint8_t* position_ = nullptr;
  uint8_t* end_ = nullptr;

  PageStore* store_ = nullptr;
  BlockCategory category_ = BlockCategory::RECORD_CONTENT;
  PageAccess access_ = PageAccess::READ;
  uint32_t stamp_ = 0;
  bool discard_on_close_ = false;
  BlockAddress start_;
  BlockAddress current_;  // The block in the window, or the last that a writer has stored.
  BlockAddress previous_;
  BlockAddress next_;
  PinnedPage page_;
  std::optional<PoolPageBuffer> buffer_;
};

}  // namespace kestrune::engine
