/*
 * Counts the uncoded bytes that pass through Read and Write, and leaves their coding to the
 * subclass and their storage to the chain. Opening, rewinding and flushing set the chain first and
 * call StartOver after it, because a Restart may choose its coder by the chain's direction.
 */
#include "engine/storage/streams/data_stream.h"

#include <algorithm>
#include <array>

namespace kestrune::engine {

void DataStream::OpenWrite(PageStore& store, BlockCategory category) {
  chain_.OpenWrite(category, store);
  StartOver();
}

void DataStream::OpenRead(PageStore& store, BlockAddress start, BlockCategory category) {
  chain_.OpenRead(category, store, start);
  StartOver();
}

void DataStream::StartOver() {
  position_ = 0;
  Restart();
}

uint32_t DataStream::Skip(uint32_t count, SeekOrigin origin) {
  if (origin != SeekOrigin::START && origin != SeekOrigin::CURRENT) return 0;
  if (origin == SeekOrigin::START) {
    chain_.Rewind();
    StartOver();
  }
  // Coded data offers no way to jump, so the skipped bytes are decoded and dropped.
  std::array<uint8_t, DISK_PAGE_SIZE> dropped;
  while (count > 0) {
    const size_t read = Read(std::span(dropped).first(std::min<size_t>(count, dropped.size())));
    if (read == 0) break;
    count -= static_cast<uint32_t>(read);
  }
  return position_;
}

size_t DataStream::Read(ByteSpan buffer) {
  if (chain_.IsWriting()) Throw(IMPOSSIBLE_ARGUMENT);
  const size_t count = Decode(buffer);
  position_ += static_cast<uint32_t>(count);
  return count;
}

void DataStream::Write(ByteView data) {
  if (!chain_.IsWriting()) Throw(IMPOSSIBLE_ARGUMENT);
  Encode(data);
  position_ += static_cast<uint32_t>(data.size());
}

void DataStream::Flush() {
  if (!chain_.IsWriting()) return;
  // The coder may still hold bytes, which must reach the chain before it is flushed.
  FinishEncoding();
  chain_.Flush();
  StartOver();
}

}  // namespace kestrune::engine
