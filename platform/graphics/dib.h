#pragma once

#include <array>
#include <stdexcept>

#include "platform/graphics/canvas.h"
#include "platform/system/bytes.h"

namespace kestrune::platform {

// Thrown for a picture that is malformed, too large, or of a kind that cannot be drawn.
class BadPicture : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A device-independent bitmap, read in place.
//
//   | "BM" file header (optional) | header | channel masks (optional) | colour table | rows |
//
//                 0      4       8        12       14     16            32            40
//   info header   | size | width | height | planes | bits | compression | ... | colours used | ...
//   |
//                 0      4       6        8        10     12
//   core header   | size | width | height | planes | bits |
//
// A table entry is blue, green, red and, after an info header, a fourth byte. Rows are padded to
// four bytes, and stand bottom row first unless the height is negative.
class Dib {
 public:
  enum class Compression : uint32_t { NONE, RLE8, RLE4, BIT_FIELDS };

  static constexpr size_t FILE_HEADER_SIZE = 14;
  static constexpr size_t CORE_HEADER_SIZE = 12;
  static constexpr size_t INFO_HEADER_SIZE = 40;
  static constexpr size_t WIDTH_OFFSET = 4;
  static constexpr size_t HEIGHT_OFFSET = 8;
  static constexpr size_t PLANES_OFFSET = 12;
  static constexpr size_t BITS_OFFSET = 14;
  static constexpr size_t COMPRESSION_OFFSET = 16;
  static constexpr size_t COLORS_USED_OFFSET = 32;
  static constexpr size_t TABLE_ENTRY_SIZE = 4;

  static constexpr size_t RowSize(size_t width, size_t bits) {
    return (width * bits + 31) / 32 * 4;
  }
  // Small pixels fill a byte from its high end.
  static constexpr int ShiftOfPixel(int x, int bits) { return 8 - bits - x * bits % 8; }
  static uint8_t PackedIndex(ByteView row, int x, int bits) {
    return LoadU8(row, x * bits / 8) >> ShiftOfPixel(x, bits) & ((1 << bits) - 1);
  }

  // Throws BadPicture or OutOfBounds, as Decode does.
  explicit Dib(ByteView bytes);

  Size Dimensions() const { return size_; }
  int BitsPerPixel() const { return bits_per_pixel_; }
  // Empty for a true-colour bitmap without one.
  const Palette& ColorTable() const { return color_table_; }
  // An info header, a colour table and uncompressed rows from the bottom up, with nothing between.
  bool IsPlain() const { return plain_; }

  Canvas Decode() const;

 private:
  size_t ReadHeader(ByteView header);
  size_t ReadMasks(ByteView header, size_t header_size);
  size_t ReadColorTable(ByteView header, size_t offset);
  Color TableColor(size_t index) const;
  Color PixelOfRow(ByteView row, int x) const;
  void DecodeRuns(Canvas& canvas) const;
  int CanvasRow(int stored_row) const;

  Size size_;
  bool top_down_ = false;
  bool plain_ = false;
  int bits_per_pixel_ = 0;
  Compression compression_ = Compression::NONE;
  std::array<uint32_t, 3> masks_ = {};  // Of red, green and blue.
  Palette color_table_;
  ByteView rows_;
};

// A plain bitmap of 1, 2, 4 or 8 bits per pixel. Without a palette, one is chosen for the picture.
Bytes MakeDib(const Canvas& canvas, int bits_per_pixel, Palette palette = {});

}  // namespace kestrune::platform
