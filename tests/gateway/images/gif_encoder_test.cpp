/*
 * Encodes bitmaps of known pixels as GIF and decodes them again, so that a wrong code width, table
 * reset or row order shows as a changed pixel. BitmapOf packs the pixels, EncodeGif works on the
 * whole bitmap in memory, and a decoder from the test support reads the result. The last test
 * drives the stream form of EncodeGif and checks the reason it gives for failing.
 */
#include "gateway/images/gif_encoder.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/graphics/dib.h"
#include "tests/gateway/support/pictures.h"

namespace kestrune::gateway {
namespace {

// A bitmap of `indexes` (rows from the top), packed bit by bit.
Bytes BitmapOf(const Bytes& indexes, int width, int bits) {
  const int height = static_cast<int>(indexes.size()) / width;
  // Rows are padded to 32 bits: three pixels of two bits are 6 bits and take 32. The division must
  // come before the multiplication to round.
  const int row_bits = (width * bits + 31) / 32 * 32;
  Bytes rows(row_bits / 8 * height);
  for (int pixel = 0; pixel < width * height; ++pixel) {
    for (int bit = 0; bit < bits; ++bit) {
      // Rows are stored from the bottom up and each pixel's highest bit goes first, so in a
      // picture two rows high the first pixel starts at bit row_bits.
      const int at = (height - 1 - pixel / width) * row_bits + pixel % width * bits + bit;
      rows[at / 8] |= (indexes[pixel] >> (bits - 1 - bit) & 1) << (7 - at % 8);
    }
  }
  return test::MakeBitmap({width, height, bits, {{1, 2, 3}, {4, 5, 6}}, rows});
}

TEST(GifEncoder, DecodesToThePixelsPutInAcrossEveryCodeWidthAndTheTableReset) {
  // The fixed seed repeats the same pixels in each run, so a failure can be reproduced.
  std::mt19937 random(1);
  for (const auto& [bits, flags] : {std::pair{1, 0x80}, {2, 0xA1}, {4, 0xE3}, {8, 0xE7}}) {
    // The short rows end the data on each side of a step in code width; the large picture resets
    // the table several times.
    std::vector<std::pair<int, int>> sizes = {{501, 400}};
    for (int width = 1; width < 900; ++width) sizes.push_back({width, 1});

    for (const auto& [width, height] : sizes) {
      Bytes indexes(width * height);
      for (uint8_t& index : indexes) index = random() % (1 << bits);
      const Bytes gif = EncodeGif(BitmapOf(indexes, width, bits));
      const test::DecodedGif image = test::DecodeGif(gif);

      // Byte 10 of a GIF is its packed field: the top bit announces a global colour table and the
      // low three bits give its size, so 0xE3 ends in 3 for 2^4 = 16 colours.
      ASSERT_EQ(gif[10], flags);
      ASSERT_EQ(image.width, width);
      ASSERT_EQ(image.indexes, indexes) << bits << " bits, " << width << " wide";
      platform::Palette table = {{1, 2, 3}, {4, 5, 6}};
      // The entries added past the two given ones are black, as the encoder must fill them.
      table.resize(1 << bits);
      ASSERT_EQ(image.palette, table);
    }
  }
}

TEST(GifEncoder, SaysWhyItFailed) {
  struct Stream : GifInput, GifOutput {
    size_t Read(ByteSpan buffer) override {
      // A read is all or nothing: a request past the end returns 0 and does not move.
      if (at + buffer.size() > bitmap.size()) return 0;
      std::copy_n(&bitmap[at], buffer.size(), buffer.begin());
      at += buffer.size();
      return buffer.size();
    }
    void Seek(int64_t offset, Origin origin) override {
      at = offset + (origin == Origin::START ? 0 : at);
    }
    size_t Write(ByteView bytes) override { return disk_full ? 0 : bytes.size(); }

    Bytes bitmap;
    bool disk_full = false;
    size_t at = 0;
  };
  const struct {
    Bytes bitmap;
    bool disk_full;
    GifResult result;
  } cases[] = {
      {test::MakeBitmapFile({1, 1, 8, {{}}, Bytes(4)}), false, GifResult::DONE},
      {test::MakeBitmapFile({1, 1, 8, {{}}, Bytes(4)}), true, GifResult::WRITE_FAILED},
      {Bytes(13), false, GifResult::NO_HEADER},
      {test::MakeBitmap({1, 2, 8, {{}}, Bytes(4)}), false, GifResult::READ_FAILED},
      {test::MakeBitmap({1, 1, 24, {}, Bytes(4)}), false, GifResult::UNSUPPORTED},
      {test::MakeBitmap({8192, 1, 8, {{}}, Bytes(8192)}), false, GifResult::UNSUPPORTED},
  };
  // Thirteen bytes are one short of a bitmap file header. The picture two rows high has bytes for
  // one row, padded to four. The 8192-pixel row is complete, so its width is what is refused.
  for (const auto& [bitmap, disk_full, result] : cases) {
    Stream stream;
    stream.bitmap = bitmap;
    stream.disk_full = disk_full;
    EXPECT_EQ(EncodeGif(stream, stream), result);
  }
}

}  // namespace
}  // namespace kestrune::gateway
