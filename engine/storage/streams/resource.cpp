/*
 * Gives random access over streams that only run forward, by pairing a reader of the present chain
 * with a writer of its successor. Reads and writes first bring both to the wanted position,
 * copying old bytes across as needed. When the position falls behind the writer, the new chain is
 * completed and becomes the reader, and a later write begins another. Close completes a pending
 * chain and keeps it, while Abandon drops both streams.
 */
#include "engine/storage/streams/resource.h"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/storage/pages/damage.h"
#include "engine/storage/streams/compressed_data_stream.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {

std::unique_ptr<DataStream> ResourceStream::NewDataStream() const {
  if (compressed_) return std::make_unique<CompressedDataStream>();
  return std::make_unique<PlainDataStream>();
}

void ResourceStream::OpenWrite(PageStore& store, BlockCategory category) {
  Open(category, &store, 0, store, {});
  // Begun at once, so that Close has a new chain to complete even if nothing is written. Open must
  // run first, as it sets the store and category used here and clears written_.
  BeginWriter();
}

void ResourceStream::Open(BlockCategory category, PageStore* writable_store, uint32_t size,
                          PageStore& read_store, BlockAddress start) {
  writer_.reset();
  reader_ = NewDataStream();
  reader_->OpenRead(read_store, start, category);
  written_ = false;
  category_ = category;
  writable_store_ = writable_store;
  start_ = start;
  position_ = 0;
  size_ = start ? size : 0;
}

// The streams follow at the next read or write.
uint32_t ResourceStream::Seek(int64_t offset, SeekOrigin origin) {
  if (origin == SeekOrigin::CURRENT) offset += position_;
  if (origin == SeekOrigin::END) offset = size_ - offset;
  // Read subtracts the position from the size, which would wrap if the position could pass the
  // end.
  position_ = static_cast<uint32_t>(std::clamp<int64_t>(offset, 0, size_));
  return position_;
}

size_t ResourceStream::Read(ByteSpan buffer) {
  if (!reader_) Throw(IMPOSSIBLE_ARGUMENT);
  buffer = buffer.first(std::min<size_t>(buffer.size(), size_ - position_));
  if (buffer.empty()) return 0;

  // The reader still has the old bytes where the writer has put new ones, so the new chain must
  // become the reader before anything behind the writer is read.
  if (writer_ && writer_->Position() > position_) FinishWriter();
  if (writer_) CopyUpTo(position_);
  MoveReaderTo(position_);
  const size_t count = reader_->Read(buffer);
  // Keeps the writer level with the position, so a write that follows need not fetch these bytes
  // again.
  if (writer_) writer_->Write(buffer.first(count));
  position_ += static_cast<uint32_t>(count);
  return count;
}

uint32_t ResourceStream::Write(ByteView data) {
  const bool too_long = data.size() > std::numeric_limits<uint32_t>::max() - position_;
  if (!reader_ || !writable_store_ || too_long) {
    ThrowTraced("resource", __LINE__, IMPOSSIBLE_ARGUMENT);
  }

  if (writer_ && writer_->Position() > position_) FinishWriter();
  if (!writer_) BeginWriter();
  // Writing 10 bytes at 50 of 100 copies bytes 0 to 49 and then adds the 10. The size stays 100,
  // and bytes 60 to 99 follow in FinishWriter.
  CopyUpTo(position_);
  writer_->Write(data);
  position_ = writer_->Position();
  size_ = std::max(size_, position_);
  return position_;
}

void ResourceStream::Close() {
  if (writer_) FinishWriter();
  if (!reader_) return;
  // After FinishWriter the reader is the new chain, so its address is taken and its discard mark
  // cleared before it goes. A second Close finds no reader and does nothing.
  start_ = reader_->Chain().StartAddress();
  reader_->Chain().SetDiscardOnClose(false);
  reader_.reset();
}

void ResourceStream::Abandon() noexcept {
  // Must precede the resets, since destroying a stream would otherwise discard a new chain.
  if (reader_) reader_->Chain().Abandon();
  if (writer_) writer_->Chain().Abandon();
  reader_.reset();
  writer_.reset();
}

void ResourceStream::BeginWriter() {
  std::unique_ptr<DataStream> writer = NewDataStream();
  writer->OpenWrite(*writable_store_, category_);
  // Set only once the chain is open, so a failure leaves no half-opened writer behind.
  writer_ = std::move(writer);
  written_ = true;
}

void ResourceStream::MoveReaderTo(uint32_t position) {
  // Going back means decoding again from the first byte.
  if (position < reader_->Position()) reader_->Skip(0, SeekOrigin::START);
  reader_->Skip(position - reader_->Position(), SeekOrigin::CURRENT);
}

// Brings the writer up to `position` with the reader's bytes.
void ResourceStream::CopyUpTo(uint32_t position) {
  std::array<uint8_t, DISK_PAGE_SIZE> buffer;
  while (writer_->Position() < position) {
    const size_t count = std::min<size_t>(position - writer_->Position(), buffer.size());
    const ByteSpan piece = std::span(buffer).first(count);
    MoveReaderTo(writer_->Position());
    CheckSound(reader_->Read(piece) == count);  // Else the chain is shorter than its entry says.
    writer_->Write(piece);
  }
}

// Completes the new chain, which becomes the one that is read. It stays temporary until Close.
void ResourceStream::FinishWriter() {
  // The tail comes from the old chain, so that is closed only afterwards. Flush then turns the
  // writer into a reader at its start, as it must be to take the reader's place.
  CopyUpTo(size_);
  reader_->Chain().Close();
  writer_->Flush();
  writer_->Chain().SetDiscardOnClose();
  reader_ = std::move(writer_);
}

}  // namespace kestrune::engine
