#pragma once

#include "engine/storage/streams/blob.h"

namespace kestrune::engine {

enum class SeekOrigin : uint16_t { START = 0, CURRENT = 1, END = 2 };

// The data of a named resource in a block chain. It is written from start to end and then read, and
// can go back only by starting again from the first byte.
class DataStream : public EngineObject {
 public:
  void OpenWrite(PageStore& store, BlockCategory category);
  void OpenRead(PageStore& store, BlockAddress start, BlockCategory category);

  // Skips `count` bytes from the start or from here, or as many as there are, and returns the new
  // position. From the end it does nothing and returns 0.
  uint32_t Skip(uint32_t count, SeekOrigin origin);

  // Returns the number of bytes read, which falls short only at the end.
  size_t Read(ByteSpan buffer);
  void Write(ByteView data);

  // Finishes the chain. The stream is then a reader at its start. Does nothing for a reader.
  void Flush();

  uint32_t Position() const { return position_; }

  // The chain itself: its address, and what becomes of it at the close.
  BlobStream& Chain() { return chain_; }

 private:
  // How the bytes are coded. Restart comes before the first byte in either direction.
  virtual void Restart() {}
  virtual size_t Decode(ByteSpan buffer) = 0;
  virtual void Encode(ByteView data) = 0;
  virtual void FinishEncoding() {}

  void StartOver();

  BlobStream chain_;
  uint32_t position_ = 0;
};

// Stores the bytes as they are.
class PlainDataStream final : public DataStream {
 private:
  size_t Decode(ByteSpan buffer) override { return Chain().Read(buffer); }
  void Encode(ByteView data) override { Chain().Write(data); }
};

}  // namespace kestrune::engine
