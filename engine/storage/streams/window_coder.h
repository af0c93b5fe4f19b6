// The middle stage of resource compression: bytes that came within the last 1024 are replaced by a
// length and a distance. Symbols 0 to 255 are bytes, and 256 to 300 are matches of 4 to 48 bytes.
#pragma once

#include <array>
#include <cstdint>

#include "engine/storage/streams/rank_coder.h"

namespace kestrune::engine {

// The recent bytes, all zero at first. The start is mirrored past the end, so that a match can be
// compared without wrapping.
class CoderWindow {
 public:
  static constexpr uint16_t SIZE = 1024;
  static constexpr uint16_t LOOKAHEAD = 48;

  static uint16_t Wrap(int position) { return position & (SIZE - 1); }

  uint8_t operator[](size_t position) const { return bytes_[position]; }
  uint16_t WritePosition() const { return position_; }

  void Put(uint8_t byte) {
    bytes_[position_] = byte;
    if (position_ < LOOKAHEAD) bytes_[SIZE + position_] = byte;
    position_ = Wrap(position_ + 1);
  }

 private:
  std::array<uint8_t, SIZE + LOOKAHEAD> bytes_{};
  uint16_t position_ = 0;
};

class WindowEncoder {
 public:
  explicit WindowEncoder(BlobStream& out);

  void EncodeByte(uint8_t byte);

  // Codes the bytes that still wait in the lookahead.
  void Finish();

 private:
  static constexpr size_t BUCKET_COUNT = 512;
  static constexpr uint16_t NONE = 0xFFFF;

  struct Match {
    uint16_t length;
    uint16_t distance;
  };

  // The coded positions whose first two bytes hash alike, oldest first.
  struct Bucket {
    uint16_t head = NONE;
    uint16_t tail = NONE;
  };

  void Step();
  Match LongestMatch() const;
  uint16_t BucketOf(uint16_t position) const;
  void AddToIndex(uint16_t position);
  void RemoveFromIndex(uint16_t position);

  BlobStream& out_;
  CoderWindow window_;
  RankModel model_;
  NibbleCoder nibbles_;
  uint16_t position_ = 0;  // Of the first byte not yet coded.
  uint16_t waiting_ = 0;   // The bytes from there on.

  std::array<Bucket, BUCKET_COUNT> buckets_;
  std::array<uint16_t, CoderWindow::SIZE> next_{};
  // Kept, since the byte after a position may be overwritten before it leaves the index.
  std::array<uint16_t, CoderWindow::SIZE> bucket_of_{};
};

class WindowDecoder {
 public:
  explicit WindowDecoder(BlobStream& in) : in_(in) {}

  // The next byte, or BlobStream::END_OF_DATA.
  int DecodeByte();

 private:
  uint8_t Deliver(uint8_t byte);

  BlobStream& in_;
  CoderWindow window_;
  RankModel model_;
  NibbleCoder nibbles_;
  uint16_t copy_source_ = 0;
  uint16_t copy_count_ = 0;
};

}  // namespace kestrune::engine
