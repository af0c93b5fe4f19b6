// The open data of one named resource.
#pragma once

#include <memory>

#include "engine/storage/streams/data_stream.h"

namespace kestrune::engine {

// Behaves as a file that can be read, overwritten and extended anywhere. A stored chain never
// changes: the first write begins a new one, which takes the unchanged bytes from the old as the
// position passes them. The resource's entry takes StartAddress() and Size() after Close(), and
// frees the old chain. A stream destroyed before Close() leaves nothing of the new one.
class ResourceStream : public EngineObject {
 public:
  explicit ResourceStream(bool compressed) : compressed_(compressed) {}

  // Begins new, empty data.
  void OpenWrite(PageStore& store, BlockCategory category);

  // Opens stored data of `size` bytes for reading alone.
  void OpenRead(PageStore& store, BlockAddress start, BlockCategory category, uint32_t size) {
    Open(category, nullptr, size, store, start);
  }

  // Opens stored data. Changes go to `writable_store`; if that is null, a write is refused.
  void Open(BlockCategory category, PageStore* writable_store, uint32_t size, PageStore& read_store,
            BlockAddress start);

  // From the end, `offset` counts backward. The position stops at either end, and is returned.
  uint32_t Seek(int64_t offset, SeekOrigin origin);

  // Returns the number of bytes read, which falls short only at the end.
  size_t Read(ByteSpan buffer);

  // Returns the new position.
  uint32_t Write(ByteView data);

  // Completes the new chain, if there is one, and lets go of every page.
  void Close();

  // Lets go of every page and frees nothing: for when the level of the new chain was aborted.
  void Abandon() noexcept;

  // Whether a new chain was begun.
  bool HasWritten() const { return written_; }

  uint32_t Position() const { return position_; }
  uint32_t Size() const { return size_; }

  // After Close(), the chain that holds the data.
  BlockAddress StartAddress() const { return start_; }

 private:
  std::unique_ptr<DataStream> NewDataStream() const;
  void BeginWriter();
  void MoveReaderTo(uint32_t position);
  void CopyUpTo(uint32_t position);
  void FinishWriter();

  bool compressed_;
  bool written_ = false;
  BlockCategory category_ = BlockCategory::RESOURCE_DATA;
  PageStore* writable_store_ = nullptr;
  BlockAddress start_;
  uint32_t position_ = 0;
  uint32_t size_ = 0;

  // The data is what the writer has so far, followed by the reader's bytes from there on.
  std::unique_ptr<DataStream> reader_;
  std::unique_ptr<DataStream> writer_;
};

}  // namespace kestrune::engine
