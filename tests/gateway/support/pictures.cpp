/*
 * Builds bitmaps and metafiles byte by byte, so that a test controls each stored field, and
 * decodes GIF images with giflib to judge pictures independently of the gateway. A bitmap file
 * wraps a plain bitmap, and the sample metafile embeds one in its last drawing record.
 */
#include "tests/gateway/support/pictures.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace kestrune::test {
namespace {

void AppendWords(Bytes& bytes, std::initializer_list<int> words) {
  for (const int word : words) AppendU16(bytes, static_cast<uint16_t>(word));
}

// The callback through which giflib reads. It moves the caller's view past what it hands out, and
// returns less than was wanted once the data runs short.
int ReadFromView(GifFileType* file, GifByteType* buffer, int wanted) {
  auto& rest = *static_cast<ByteView*>(file->UserData);
  const size_t count = std::min<size_t>(wanted, rest.size());
  std::copy_n(rest.begin(), count, buffer);
  rest = rest.subspan(count);
  return static_cast<int>(count);
}

}  // namespace

DecodedGif DecodeGif(ByteView gif) {
  const auto close = [](GifFileType* file) { DGifCloseFile(file, nullptr); };
  const std::unique_ptr<GifFileType, decltype(close)> file(DGifOpen(&gif, ReadFromView, nullptr));
  // The reads have shrunk gif itself, so anything left in it is data after the end of the image
  // and makes the file unsound.
  if (!file || DGifSlurp(file.get()) != GIF_OK || file->ImageCount != 1 || !gif.empty()) {
    throw std::runtime_error("not a sound GIF image");
  }

  const uint8_t* pixels = file->SavedImages[0].RasterBits;
  DecodedGif image = {
      file->SWidth, file->SHeight, {}, {pixels, pixels + file->SWidth * file->SHeight}};
  for (const GifColorType& color :
       std::span(file->SColorMap->Colors, file->SColorMap->ColorCount)) {
    image.palette.push_back({color.Red, color.Green, color.Blue});
  }
  return image;
}

Bytes MakeBitmap(const BitmapParts& parts) {
  Bytes bitmap;
  // Ten 32-bit values make the 40 bytes. The fourth packs two 16-bit fields, one plane and the
  // bits per pixel: 1 bit gives 0x00010001. Adding 0u makes a negative height wrap instead of
  // being rejected as a narrowing.
  for (const uint32_t value : std::initializer_list<uint32_t>{
           40, 0u + parts.width, 0u + parts.height, 1u | parts.bits << 16, parts.compression, 0, 0,
           0, static_cast<uint32_t>(parts.table.size()), 0}) {
    AppendU32(bitmap, value);
  }
  for (const auto color : parts.table)
    AppendBytes(bitmap, Bytes{color.blue, color.green, color.red, 0});
  AppendBytes(bitmap, parts.rows);
  return bitmap;
}

Bytes MakeBitmapFile(const BitmapParts& parts) {
  const Bytes bitmap = MakeBitmap(parts);
  Bytes file = {'B', 'M'};
  AppendU32(file, 14 + bitmap.size());
  AppendU32(file, 0);
  // Where the rows begin: with two colours, 14 + 40 + 8 = 62.
  AppendU32(file, 14 + bitmap.size() - parts.rows.size());
  AppendBytes(file, bitmap);
  return file;
}

MetafileMaker::MetafileMaker(int width, int height, int units_per_inch) {
  AppendWords(bytes_, {0xCDD7, 0x9AC6, 0, 0, 0, width, height, units_per_inch, 0, 0, 0});
  AppendWords(bytes_, {1, 9, 0x300, 0, 0, 0, 0, 0, 0});
}

MetafileMaker& MetafileMaker::Add(uint16_t function, std::initializer_list<int> words,
                                  ByteView tail) {
  // The size counts 16-bit words: 3 for the size and function themselves, then the parameters,
  // then the tail rounded up. The text "Kestrune" gives 3 + 4 + 4 = 11.
  AppendU32(bytes_, 3 + words.size() + (tail.size() + 1) / 2);
  AppendU16(bytes_, function);
  AppendWords(bytes_, words);
  AppendBytes(bytes_, tail);
  if (tail.size() % 2 != 0) bytes_.push_back(0);
  return *this;
}

// Appends the closing record to the maker's own bytes, so it is to be called once.
Bytes MetafileMaker::Finish() { return Add(0, {}).bytes_; }

Bytes SampleMetafile() {
  const Bytes chequers =
      MakeBitmap({2, 2, 1, {{0, 0, 0}, {255, 255, 0}}, {0x80, 0, 0, 0, 0x40, 0, 0, 0}});
  // Parameters are stored last one first: the ellipse's 40, 85, 5, 50 are bottom, right, top,
  // left. The window of 192 by 96 units over two inches by one makes 96 units to the inch.
  return MetafileMaker(2880, 1440, 1440)
      .Add(0x020C, {96, 192})                           // A unit is a pixel.
      .Add(0x02FC, {0, 0x00FF, 0, 0})                   // Tool 0: a red brush.
      .Add(0x02FA, {0, 3, 0, 0, 0x00FF})                // Tool 1: a blue pen, 3 wide.
      .Add(0x02FB, {-20, 0, 0, 0, 700, 0, 0, 0, 0})     // Tool 2: a bold font.
      .Add(0x012D, {0})                                 //
      .Add(0x041B, {40, 40, 5, 5})                      // A rectangle.
      .Add(0x001E, {})                                  // Saved.
      .Add(0x012D, {1})                                 //
      .Add(0x0418, {40, 85, 5, 50})                     // An ellipse.
      .Add(0x0127, {-1})                                // Restored.
      .Add(0x0324, {3, 95, 40, 130, 40, 112, 5})        // A triangle.
      .Add(0x081A, {22, 200, 0, 157, 40, 175, 5, 140})  // Three quarters of a pie.
      .Add(0x0777, {1, 2, 3})                           // Of no known kind.
      .Add(0x0214, {45, 5})                             //
      .Add(0x0213, {45, 185})                           // A line.
      .Add(0x012D, {2})                                 //
      .Add(0x0102, {1})                                 // Text lets the ground through.
      .Add(0x0A32, {55, 5, 8, 0}, AsBytes("Kestrune"))  //
      .Add(0x0F43, {0x20, 0xCC, 0, 2, 2, 0, 0, 40, 40, 50, 140}, chequers)
      .Finish();
}

}  // namespace kestrune::test
