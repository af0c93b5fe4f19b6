/*
 * Reads a bitmap's headers once, turns its rows into a Canvas on request, and writes plain bitmaps
 * from a Canvas. The constructor's steps must run in order: ReadHeader sets the format, then
 * ReadMasks and ReadColorTable each start from the offset that the step before answers. rows_ is
 * only a view, so the caller's bytes must outlive the Dib. Decode and DecodeRuns both take colours
 * from PixelOfRow and places from CanvasRow.
 */
#include "platform/graphics/dib.h"

#include <bit>

#include "platform/graphics/palette.h"

namespace kestrune::platform {
namespace {

constexpr size_t FILE_ROWS_OFFSET = 10;  // In the file header: where the rows start.
constexpr size_t CORE_HEIGHT_OFFSET = 6;
constexpr size_t CORE_PLANES_OFFSET = 8;
constexpr size_t CORE_BITS_OFFSET = 10;
constexpr size_t CORE_TABLE_ENTRY_SIZE = 3;
constexpr size_t MAX_TABLE_COLORS = 256;

// In run-length rows, what follows a count of 0. A larger number counts literal pixels.
enum RunEscape : uint8_t { END_OF_ROW, END_OF_PICTURE, SKIP };

bool Suits(Dib::Compression compression, int bits) {
  switch (compression) {
    case Dib::Compression::NONE:
      // Lets through 1, 2, 4, 8, 16, 24 and 32; 0 has no bit set and fails.
      return bits == 24 || (bits <= 32 && std::has_single_bit(0u + bits));
    case Dib::Compression::RLE8: return bits == 8;
    case Dib::Compression::RLE4: return bits == 4;
    case Dib::Compression::BIT_FIELDS: return bits == 16 || bits == 32;
  }
  // Reached when the number in the header names no enumerator, since ReadHeader casts it as it is.
  return false;
}

// Scales the masked bits to 0 to 255 without shifting them down, as the mask's position cancels
// out: red 16 under 0x7C00 gives 16384 * 255 / 31744 = 131. The product can pass 32 bits, hence
// uint64_t.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  return mask == 0 ? 0 : static_cast<uint8_t>(uint64_t{pixel & mask} * 255 / mask);
}

Color BlueGreenRed(ByteView bytes, size_t at) {
  return {LoadU8(bytes, at + 2), LoadU8(bytes, at + 1), LoadU8(bytes, at)};
}

}  // namespace

Dib::Dib(ByteView bytes) {
  const size_t start = AsText(bytes).starts_with("BM") ? FILE_HEADER_SIZE : 0;
  const ByteView header = Slice(bytes, start);
  const size_t header_size = ReadHeader(header);
  const size_t table_end = start + ReadColorTable(header, ReadMasks(header, header_size));
  // The file header can move the rows further on, leaving a gap, but not back into the table.
  const size_t rows_start =
      std::max<size_t>(table_end, start == 0 ? 0 : LoadU32(bytes, FILE_ROWS_OFFSET));

  const bool runs = compression_ == Compression::RLE8 || compression_ == Compression::RLE4;
  // How long run-length rows are is not known before decoding, so they take all that is left.
  rows_ = runs ? Slice(bytes, rows_start)
               : Slice(bytes, rows_start, RowSize(size_.width, bits_per_pixel_) * size_.height);
  plain_ = header_size == INFO_HEADER_SIZE && !runs && bits_per_pixel_ <= 8 && !top_down_ &&
           rows_start == table_end;
}

// Answers the size of the header.
size_t Dib::ReadHeader(ByteView header) {
  const size_t size = LoadU32(header, 0);
  const bool core = size == CORE_HEADER_SIZE;
  if (!core && size < INFO_HEADER_SIZE) throw BadPicture("The bitmap has no known header");

  const int64_t width = core ? LoadU16(header, WIDTH_OFFSET) : Load<int32_t>(header, WIDTH_OFFSET);
  // Held in 64 bits, since the absolute value of the lowest int32_t does not fit in 32.
  const int64_t height =
      core ? LoadU16(header, CORE_HEIGHT_OFFSET) : Load<int32_t>(header, HEIGHT_OFFSET);
  if (!IsReadPictureSize(width, std::abs(height)))
    throw BadPicture("The bitmap's size is out of range");
  size_ = {static_cast<int>(width), static_cast<int>(std::abs(height))};
  top_down_ = height < 0;

  bits_per_pixel_ = LoadU16(header, core ? CORE_BITS_OFFSET : BITS_OFFSET);
  if (!core) compression_ = Compression{LoadU32(header, COMPRESSION_OFFSET)};
  if (LoadU16(header, core ? CORE_PLANES_OFFSET : PLANES_OFFSET) != 1 ||
      !Suits(compression_, bits_per_pixel_)) {
    throw BadPicture("The bitmap's pixel format is not supported");
  }
  return size;
}

// Answers where the colour table starts. The masks follow a short header and lie inside a long one.
size_t Dib::ReadMasks(ByteView header, size_t header_size) {
  if (compression_ != Compression::BIT_FIELDS) {
    masks_ = bits_per_pixel_ == 16 ? std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                                   : std::array<uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
    return header_size;
  }
  for (size_t i = 0; i < masks_.size(); ++i) masks_[i] = LoadU32(header, INFO_HEADER_SIZE + 4 * i);
  // After a 40-byte header the table starts at 52; a 108-byte header already contains the masks,
  // so there it starts at 108.
  return std::max(header_size, INFO_HEADER_SIZE + sizeof masks_);
}

// Answers where the colour table ends.
size_t Dib::ReadColorTable(ByteView header, size_t offset) {
  const bool core = offset == CORE_HEADER_SIZE;
  const size_t entry_size = core ? CORE_TABLE_ENTRY_SIZE : TABLE_ENTRY_SIZE;
  size_t count = core ? 0 : LoadU32(header, COLORS_USED_OFFSET);
  // A count of 0 stands for a full table: 16 colours for 4 bits.
  if (count == 0 && bits_per_pixel_ <= 8) count = size_t{1} << bits_per_pixel_;
  if (count > MAX_TABLE_COLORS) throw BadPicture("The bitmap's colour table is too long");

  const ByteView table = Slice(header, offset, count * entry_size);
  for (size_t i = 0; i < count; ++i) color_table_.push_back(BlueGreenRed(table, i * entry_size));
  return offset + table.size();
}

// The table may be shorter than the pixels can index; an index beyond it gives black.
Color Dib::TableColor(size_t index) const {
  return index < color_table_.size() ? color_table_[index] : BLACK;
}

Color Dib::PixelOfRow(ByteView row, int x) const {
  if (bits_per_pixel_ <= 8) return TableColor(PackedIndex(row, x, bits_per_pixel_));
  if (bits_per_pixel_ == 24) return BlueGreenRed(row, 3 * x);
  const uint32_t pixel = bits_per_pixel_ == 16 ? LoadU16(row, 2 * x) : LoadU32(row, 4 * x);
  return {Channel(pixel, masks_[0]), Channel(pixel, masks_[1]), Channel(pixel, masks_[2])};
}

int Dib::CanvasRow(int stored_row) const {
  return top_down_ ? stored_row : size_.height - 1 - stored_row;
}

Canvas Dib::Decode() const {
  // This background shows wherever runs skip pixels or end early.
  Canvas canvas(size_, TableColor(0));
  if (compression_ == Compression::RLE8 || compression_ == Compression::RLE4) {
    DecodeRuns(canvas);
    return canvas;
  }
  const size_t row_size = RowSize(size_.width, bits_per_pixel_);
  for (int y = 0; y < size_.height; ++y) {
    const ByteView row = rows_.subspan(y * row_size, row_size);
    for (int x = 0; x < size_.width; ++x) canvas.SetPixel({x, CanvasRow(y)}, PixelOfRow(row, x));
  }
  return canvas;
}

// Pairs of bytes: a count and the byte to repeat, or 0 and a RunEscape.
void Dib::DecodeRuns(Canvas& canvas) const {
  const int pixels_a_byte = 8 / bits_per_pixel_;
  Point at;
  const auto put = [&](ByteView bytes, int index) {
    // Pixels past the right edge are dropped and do not wrap into the next row.
    if (at.x < size_.width) canvas.SetPixel({at.x++, CanvasRow(at.y)}, PixelOfRow(bytes, index));
  };

  for (size_t next = 0; at.y < size_.height;) {
    const ByteView pair = Slice(rows_, next, 2);
    next += 2;
    if (pair[0] != 0) {
      // With 4 bits, the byte's two colours alternate: count 5 and byte 0x12 give 1, 2, 1, 2, 1.
      for (int i = 0; i < pair[0]; ++i) put(pair.last(1), i % pixels_a_byte);
    } else if (pair[1] == END_OF_ROW) {
      at = {0, at.y + 1};
    } else if (pair[1] == END_OF_PICTURE) {
      return;
    } else if (pair[1] == SKIP) {
      // `next` is already past the pair, at the two bytes for right and down. at.x stops at the
      // width, where `put` draws nothing more.
      at = {std::min(at.x + LoadU8(rows_, next), size_.width), at.y + LoadU8(rows_, next + 1)};
      next += 2;
    } else {
      for (int i = 0; i < pair[1]; ++i) put(Slice(rows_, next), i);
      // Literals are padded to 2 bytes: 5 pixels of 4 bits fill 3 bytes and take (20 + 15) / 16 *
      // 2 = 4.
      next += (pair[1] * bits_per_pixel_ + 15) / 16 * 2;
    }
  }
}

Bytes MakeDib(const Canvas& canvas, int bits_per_pixel, Palette palette) {
  const auto [width, height] = canvas.Dimensions();
  const size_t colors = size_t{1} << bits_per_pixel;
  if (palette.empty()) palette = ChoosePalette(canvas.Pixels(), colors);
  // The table has to be full, because the header's count of colours is left at 0.
  palette.resize(colors, BLACK);
  const Bytes indexes = MapToPalette(canvas.Pixels(), palette);

  Bytes dib(Dib::INFO_HEADER_SIZE);
  StoreU32(dib, 0, Dib::INFO_HEADER_SIZE);
  StoreU32(dib, Dib::WIDTH_OFFSET, width);
  StoreU32(dib, Dib::HEIGHT_OFFSET, height);
  StoreU16(dib, Dib::PLANES_OFFSET, 1);
  StoreU16(dib, Dib::BITS_OFFSET, bits_per_pixel);
  for (const Color color : palette) dib.insert(dib.end(), {color.blue, color.green, color.red, 0});

  for (int y = height - 1; y >= 0; --y) {
    const size_t row = dib.size();
    // The added bytes are 0, which the |= below and the padding rely on. `row` is an offset
    // because resize may move the storage.
    dib.resize(row + Dib::RowSize(width, bits_per_pixel));
    for (int x = 0; x < width; ++x) {
      dib[row + x * bits_per_pixel / 8] |= indexes[y * width + x]
                                           << Dib::ShiftOfPixel(x, bits_per_pixel);
    }
  }
  return dib;
}

}  // namespace kestrune::platform
