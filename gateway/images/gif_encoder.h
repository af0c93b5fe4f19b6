// Every picture that the gateway sends is a GIF87a image made here.
#pragma once

#include <cstdint>

#include "platform/system/bytes.h"

namespace kestrune::gateway {

enum class GifResult {
  WRITE_FAILED = 0,
  NO_HEADER = 1,
  READ_FAILED = 2,
  UNSUPPORTED = 3,
  OUT_OF_MEMORY = 4,
  DONE = 5,
};

class GifInput {
 public:
  enum class Origin { START, CURRENT };

  // The number of bytes read.
  virtual size_t Read(ByteSpan buffer) = 0;
  virtual void Seek(int64_t offset, Origin origin) = 0;

 protected:
  ~GifInput() = default;
};

class GifOutput {
 public:
  // The number of bytes written.
  virtual size_t Write(ByteView bytes) = 0;

 protected:
  ~GifOutput() = default;
};

// Encodes a plain bitmap (see platform::Dib) of 1, 2, 4 or 8 bits per pixel, a row at a time.
GifResult EncodeGif(GifInput& input, GifOutput& output);

// The same from memory to memory. Throws platform::BadPicture, or std::bad_alloc.
Bytes EncodeGif(ByteView bitmap);

}  // namespace kestrune::gateway
