// Pictures for tests: made by hand, and judged by an independent GIF decoder.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/system/bytes.h"

namespace kestrune::test {

struct DecodedGif {
  int width = 0;
  int height = 0;
  platform::Palette palette;
  Bytes indexes;  // Row by row, from the top.

  platform::Color At(int x, int y) const { return palette.at(indexes.at(y * width + x)); }
};

// Throws when the image is malformed.
DecodedGif DecodeGif(ByteView gif);

struct BitmapParts {
  int width;
  int height;
  int bits;
  platform::Palette table;
  Bytes rows;  // As they are stored.
  uint32_t compression = 0;
};

// With a 40-byte header.
Bytes MakeBitmap(const BitmapParts& parts);
// The same behind a "BM" file header.
Bytes MakeBitmapFile(const BitmapParts& parts);

// A placeable metafile, record by record.
class MetafileMaker {
 public:
  MetafileMaker(int width, int height, int units_per_inch);

  // `words` are in their stored order; `tail` follows them.
  MetafileMaker& Add(uint16_t function, std::initializer_list<int> words, ByteView tail = {});
  Bytes Finish();

 private:
  Bytes bytes_;
};

// Two inches by one, with a shape of every kind, a text and a bitmap.
Bytes SampleMetafile();

}  // namespace kestrune::test
