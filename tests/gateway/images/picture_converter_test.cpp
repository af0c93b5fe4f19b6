/*
 * Converts bitmaps and Windows metafiles to GIF and looks at the decoded pixels, since the bytes
 * of a GIF depend on choices that do not matter here. The bitmap tests send one small picture
 * through many storage formats, then try scaling, colour reduction and large sources. The metafile
 * tests probe single points or measure how far the ink reaches. The last test gathers the input
 * that must end in BadPicture.
 */
#include "gateway/images/picture_converter.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/gateway/support/pictures.h"

namespace kestrune::gateway {
namespace {

using namespace platform;
using test::DecodeGif;
using test::MakeBitmap;

constexpr Color BLUE = {0, 0, 255};
constexpr Color YELLOW = {255, 255, 0};
constexpr Size SCREEN = {96, 96};

std::vector<Color> PixelsOf(ByteView gif) {
  const test::DecodedGif image = DecodeGif(gif);
  std::vector<Color> pixels;
  // The checked lookup throws if an index lies outside the palette.
  for (const uint8_t index : image.indexes) pixels.push_back(image.palette.at(index));
  return pixels;
}

TEST(BitmapToGif, ReadsEveryKindOfBitmap) {
  const Palette table = {RED, BLUE};
  // The two rows differ, and neither reads the same backwards, so a picture that is flipped or
  // mirrored cannot pass.
  const std::vector<Color> picture = {RED, BLUE, BLUE,  //
                                      RED, RED,  BLUE};
  // Rows are stored from the bottom up unless the height is negative. In one bit per pixel the
  // lower row, red red blue, is 001 or 0x20, and the upper is 011 or 0x60, each padded to four
  // bytes. The 8-bit runs start with a jump over two pixels, which must come out as colour 0, red.
  // The core header has 16-bit sizes and three-byte colours, blue first. With masks, red moves
  // from 0x7C00 to 0xF800.
  const std::pair<const char*, Bytes> cases[] = {
      {"1 bit", MakeBitmap({3, 2, 1, table, {0x20, 0, 0, 0, 0x60, 0, 0, 0}})},
      {"2 bits", MakeBitmap({3, 2, 2, table, {0x04, 0, 0, 0, 0x14, 0, 0, 0}})},
      {"4 bits", MakeBitmap({3, 2, 4, table, {0x00, 0x10, 0, 0, 0x01, 0x10, 0, 0}})},
      {"file", test::MakeBitmapFile({3, 2, 8, table, {0, 0, 1, 0, 0, 1, 1, 0}})},
      {"top down", MakeBitmap({3, -2, 8, table, {0, 1, 1, 0, 0, 0, 1, 0}})},
      {"core header",
       {12, 0, 0, 0, 3, 0, 2, 0, 1, 0, 1, 0, 0, 0, 255, 255, 0, 0, 0x20, 0, 0, 0, 0x60, 0, 0, 0}},
      {"8-bit runs",
       MakeBitmap({3, 2, 8, table, {0, 2, 2, 0, 1, 1, 0, 0, 0, 3, 0, 1, 1, 0, 0, 1}, 1})},
      {"4-bit runs",
       MakeBitmap({3, 2, 4, table, {0, 3, 0x00, 0x10, 0, 0, 2, 0x01, 1, 0x10, 0, 1}, 2})},
      {"16 bits",
       MakeBitmap(
           {3, 2, 16, {}, {0, 0x7C, 0, 0x7C, 0x1F, 0, 0, 0, 0, 0x7C, 0x1F, 0, 0x1F, 0, 0, 0}})},
      {"16 bits with masks",
       MakeBitmap({3,
                   2,
                   16,
                   {},
                   {0, 0xF8, 0,    0, 0xE0, 7, 0, 0,    0x1F, 0, 0,    0, 0, 0xF8,
                    0, 0xF8, 0x1F, 0, 0,    0, 0, 0xF8, 0x1F, 0, 0x1F, 0, 0, 0},
                   3})},
      {"24 bits", MakeBitmap({3, 2, 24, {}, {0, 0, 255, 0,   0, 255, 255, 0, 0, 0, 0, 0,
                                             0, 0, 255, 255, 0, 0,   255, 0, 0, 0, 0, 0}})},
      {"32 bits", MakeBitmap({3, 2, 32, {}, {0, 0, 255, 0, 0,   0, 255, 0, 255, 0, 0, 0,
                                             0, 0, 255, 0, 255, 0, 0,   0, 255, 0, 0, 0}})},
  };
  for (const auto& [name, bitmap] : cases) {
    EXPECT_EQ(PixelsOf(BitmapToGif(bitmap, {})), picture) << name;

    // With no height given, it follows from the width: 2 rows times 30/3 are 20.
    const test::DecodedGif stretched = DecodeGif(BitmapToGif(bitmap, {.width = 30}));
    ASSERT_EQ(stretched.height, 20) << name;
    // Each pixel becomes a block of ten, and both points lie on the edges of blocks: (10, 9) is
    // the first column of the second block in its last row, and (19, 10) the last column of the
    // block below. A scaling error of one pixel would change a colour.
    EXPECT_EQ(stretched.At(10, 9), BLUE) << name;
    EXPECT_EQ(stretched.At(19, 10), RED) << name;
  }
}

TEST(BitmapToGif, FindsClosePaletteColorsForAPhotograph) {
  Bytes rows;
  for (int y = 0; y < 256; ++y) {
    // The bytes are blue, green and red, so blue follows x and green follows y. A row of 768 bytes
    // needs no padding.
    for (int x = 0; x < 256; ++x) AppendBytes(rows, Bytes{uint8_t(x), uint8_t(y), uint8_t(x / 2)});
  }
  const test::DecodedGif image = DecodeGif(BitmapToGif(MakeBitmap({256, -256, 24, {}, rows}), {}));
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // The picture has 65,536 different colours and a GIF image holds at most 256, so near
      // matches are what can be asked for.
      ASSERT_NEAR(image.At(x, y).blue, x, 16);
      ASSERT_NEAR(image.At(x, y).green, y, 16);
    }
  }
}

TEST(MetafileToGif, DrawsEachKindOfRecordAtTheSizeOfItsBounds) {
  const test::DecodedGif image = DecodeGif(MetafileToGif(test::SampleMetafile(), {}, SCREEN));
  // The drawing gives its own size in inches, so the screen's 96 pixels an inch set the size of
  // the image.
  ASSERT_EQ((Size{image.width, image.height}), (Size{192, 96}));
  const struct {
    const char* what;
    Point at;
    Color color;
  } cases[] = {
      {"the ground", {45, 20}, BUTTON_FACE},
      {"inside the rectangle", {20, 20}, RED},
      {"its last corner", {39, 39}, BLACK},
      {"inside the ellipse", {67, 22}, RED},
      {"its wide outline", {51, 22}, BLUE},
      {"the corner of its box", {51, 6}, BUTTON_FACE},
      {"inside the triangle", {112, 30}, RED},
      {"its base, in the restored pen", {112, 40}, BLACK},
      {"the pie", {150, 15}, RED},
      {"its missing quarter", {165, 15}, BUTTON_FACE},
      {"the line", {100, 45}, BLACK},
      {"the stem of the K", {6, 68}, BLACK},
      {"the bitmap's top right", {175, 55}, YELLOW},
      {"its bottom right", {175, 85}, BLACK},
  };
  // Points on the ground matter as much as those in ink: the corner of the ellipse's box shows
  // that no rectangle was filled, and the missing quarter that the pie was not drawn as a full
  // ellipse.
  for (const auto& [what, at, color] : cases) EXPECT_EQ(image.At(at.x, at.y), color) << what;
}

// The right and bottom edges of what is drawn on the ground, or nothing when all is ground.
std::optional<Point> InkReach(const test::DecodedGif& image) {
  std::optional<Point> reach;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y) == BUTTON_FACE) continue;
      // The two maxima are kept apart, so the result may combine x from one pixel with y from
      // another.
      reach = Point{std::max(x, reach ? reach->x : 0), std::max(y, reach ? reach->y : 0)};
    }
  }
  return reach;
}

TEST(MetafileToGif, DrawsTextAtTheScaleOfTheDrawing) {
  // At 1440 units an inch, 2880 by 1440 units are two inches by one, which is 192 by 96 pixels on
  // this screen.
  const Bytes words = test::MetafileMaker(2880, 1440, 1440)
                          .Add(0x020C, {96, 192})                        // A unit is a pixel.
                          .Add(0x02FB, {-30, 0, 0, 0, 400, 0, 0, 0, 0})  // Three times the font.
                          .Add(0x012D, {0})
                          .Add(0x0A32, {8, 8, 6, 0}, AsBytes("MMMMMM"))
                          .Finish();
  const std::optional<Point> whole = InkReach(DecodeGif(MetafileToGif(words, {}, SCREEN)));
  ASSERT_TRUE(whole.has_value());
  ASSERT_GT(whole->x, 100) << "the text spans most of the drawing";

  for (const int shrink : {2, 4, 8}) {
    const test::DecodedGif small =
        DecodeGif(MetafileToGif(words, {192 / shrink, 96 / shrink}, SCREEN));
    const std::optional<Point> reach = InkReach(small);
    ASSERT_TRUE(reach.has_value()) << "1/" << shrink;
    // At 1/8 the image is 24 by 12 pixels. Text that kept its full size would run past this bound,
    // so the font has to shrink with the drawing.
    EXPECT_LE(reach->x, whole->x / shrink + 2) << "1/" << shrink;  // A dot covers a pixel.
    EXPECT_LE(reach->y, whole->y / shrink + 2) << "1/" << shrink;
  }
}

TEST(BitmapToGif, ReadsABitmapLargerThanAnyImageThatIsAskedFor) {
  for (const int bits : {8, 24}) {
    // Rows of 5000 and of 15,000 bytes are both multiples of four, so the size needs no padding.
    const Bytes wide = MakeBitmap({5000, 40, bits, {RED}, Bytes(5000 * bits / 8 * 40)});
    const test::DecodedGif whole = DecodeGif(BitmapToGif(wide, {}));
    EXPECT_EQ(whole.width, 5000) << bits;
    EXPECT_EQ(whole.height, 40) << bits;
    const test::DecodedGif small = DecodeGif(BitmapToGif(wide, {500, 0}));
    EXPECT_EQ(small.width, 500) << bits;
    EXPECT_EQ(small.height, 4) << bits;
    // The data is all zeros, which means colour 0 of the palette at 8 bits and plain black at 24.
    EXPECT_EQ(small.At(499, 3), bits == 8 ? RED : BLACK);
    // The limit holds for a size that is asked for, given or derived, and not for the source's
    // own, which passed above at 5000.
    EXPECT_THROW(BitmapToGif(wide, {4097, 0}), BadPicture);
    EXPECT_THROW(BitmapToGif(wide, {0, 40}), BadPicture);  // 5,000 wide again.
  }
}

TEST(PictureConverter, RefusesWhatIsMalformedOrTooLarge) {
  const Bytes dot = MakeBitmap({1, 1, 24, {}, Bytes(4)});
  EXPECT_THROW(BitmapToGif(dot, {4097, 1}), BadPicture);
  EXPECT_THROW(BitmapToGif(dot, {-1, 1}), BadPicture);
  // Nine bits of RLE8 claim 25 megapixels, more than a stored picture can hold in true colour.
  EXPECT_THROW(BitmapToGif(MakeBitmap({5000, 5000, 8, {RED}, {0, 1}, 1}), {}), BadPicture);
  // The 8192 bytes are the whole row, so the width is refused and not a lack of data.
  EXPECT_THROW(BitmapToGif(MakeBitmap({65536, 1, 1, {RED}, Bytes(8192)}), {}), BadPicture);
  // Two padded rows need eight bytes, one more than there are.
  EXPECT_THROW(BitmapToGif(MakeBitmap({2, 2, 8, {RED}, Bytes(7)}), {}), BadPicture);
  // The runs stop after one pixel, without the end marker that the good samples carry.
  EXPECT_THROW(BitmapToGif(MakeBitmap({2, 2, 8, {RED}, {1, 0}, 1}), {}), BadPicture);

  const Bytes whole = test::SampleMetafile();
  EXPECT_THROW(MetafileToGif(ByteView(whole).first(whole.size() - 20), {}, SCREEN), BadPicture);
  // 32,000 units at 96 pixels an inch fit in no 16-bit product, and make a sound picture.
  EXPECT_EQ(
      DecodeGif(MetafileToGif(test::MetafileMaker(32000, 15, 1440).Finish(), {}, SCREEN)).width,
      2133);
  // 32,000 units at 100 an inch would be 30,720 pixels wide.
  EXPECT_THROW(MetafileToGif(test::MetafileMaker(32000, 10, 100).Finish(), {}, SCREEN), BadPicture);

  // The image is 4000 by 4000 pixels, a size under the limit above. A record that covers it all
  // touches 16 million pixels, so a thousand of them cost 16 billion from a short file.
  test::MetafileMaker endless(4000, 4000, 96);
  for (int i = 0; i < 1000; ++i)
    endless.Add(0x0325, {2, 0, 0, 0, 0}).Add(0x041B, {4000, 4000, 0, 0});
  EXPECT_THROW(MetafileToGif(endless.Finish(), {}, SCREEN), BadPicture);
}

}  // namespace
}  // namespace kestrune::gateway
