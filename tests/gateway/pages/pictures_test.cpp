// Standard objects and their image maps, an infobase's pictures, and the results map.
#include "tests/gateway/support/pictures.h"

#include <sys/stat.h>

#include "gateway/base/statistics.h"
#include "platform/graphics/font.h"
#include "tests/gateway/support/gateway_test.h"

namespace kestrune::test {
namespace {

using namespace platform;
using namespace std::literals;
using gateway::Statistic;
using testing::StartsWith;
using Pictures = GatewayTest;

const std::string PLAIN_TEXT = "Content-type: text/plain\r\n\r\n";

// Splits the reply at its first blank line and checks the header against the bytes that follow, so
// a wrong Content-length fails here. The results map is asked for with `with_length` false, as its
// reply starts directly with the Content-type.
DecodedGif Picture(const std::string& target, bool with_length = true) {
  const std::string reply = Ask(target);
  const std::string gif = reply.substr(reply.find("\r\n\r\n") + 4);
  const std::string length = "Content-length: " + std::to_string(gif.size()) + "\r\n";
  EXPECT_THAT(reply,
              StartsWith((with_length ? length : "") + "Content-type: image/gif\r\n\r\nGIF"));
  return DecodeGif(AsBytes(gif));
}

Size SizeOf(const DecodedGif& gif) { return {gif.width, gif.height}; }

TEST_F(Pictures, StandardObjectsAreConvertedOnce) {
  Start();
  // Button bars are made of buttons 53 pixels wide: 4 give 212, 5 give 265 and 7 give 371. The
  // `plus` picture comes first and last on purpose, for the count below.
  const std::pair<const char*, Size> cases[] = {
      {"plus", {20, 10}},     {"hitleft", {10, 10}},     {"level10", {236, 20}},
      {"buttonq", {212, 37}}, {"buttond7", {371, 37}},   {"buttonc5", {265, 37}},
      {"buttonph", {53, 37}}, {"kestrunekbx", {87, 37}}, {"plus", {20, 10}}};
  for (const auto& [name, size] : cases) {
    EXPECT_EQ(SizeOf(Picture("/stdobject/"s + name + ".gif")), size) << name;
  }
  // Nine requests, but the second `plus` needs no new conversion.
  EXPECT_EQ(gateway::SnapshotStatistics()[Statistic::STANDARD_OBJECTS].total, 8u);
  EXPECT_EQ(Ask("/stdobject/other.gif"), PLAIN_TEXT + "Error: unable to open object\n");
}

TEST_F(Pictures, AClickLeadsToThePageOfItsButton) {
  Start();
  // A click's x divided by 53 gives the button: 52 is still the first, 53 the second, and 264 the
  // last of five. The page keeps the options and position of the address; without them it gets the
  // query `*` and the position {@1}. Clear Search, at 160 on `buttonq`, drops the query but keeps
  // `hits_only`. The line break inside {@7} has to come out as %0D%0A, or it would end the
  // Location header.
  const std::pair<const char*, const char*> cases[] = {
      {"buttoni.gif/a/words=3?52,9", "*/doc/{@1}/words=3?firsthit"},
      {"buttoni.gif/a?53,9", "*/toc/{@1}?"},
      {"buttonq.gif/a/query=x+y?106,9", "x+y?querydlg"},
      {"buttonq.gif/a/query=x/hits_only?160,9", "*/hits_only?querydlg"},
      {"buttond5.gif/a/query=x/DOC/{@7}?160,9", "x/doc/{@7}?prev"},
      {"buttonc5.gif/a/query=x/toc/{@7}?264,9", "x/toc/{@7}?next"},
      {"buttond7.gif/a/query=x?265,9", "x/doc/{@1}?prevhit"},
      {"buttond7.gif/a/query=x/doc/{@7\r\nx}?370,9", "x/doc/{@7%0D%0Ax}?nexthit"},
      {"level1.gif/a/query=x/toc/{@7}?188,9", "x/toc/{@7}/depth=9?"},
      {"level10.gif/a/query=x/toc/{@7}?200,9", "x/toc/{@7}/depth=all?"}};
  for (const auto& [click, page] : cases) {
    EXPECT_EQ(Ask("/stdobject/"s + click), RedirectionTo("/a/query="s + page));
  }
  // The bar of five buttons covers x from 0 to 264, so 265 is the first place beyond it.
  for (const char* click : {"level3.gif/a?190,9", "buttond5.gif/a?265,9"}) {
    EXPECT_EQ(Ask("/stdobject/"s + click), PLAIN_TEXT + "Error: unknown button location\n\n");
  }
  EXPECT_EQ(Ask("/stdobject/plus.gif?1,1"), PLAIN_TEXT + "Error: unknown image map\n\n");
}

TEST_F(Pictures, ObjectsComeAtTheRequestedSizeAndTheLastTwentyAreKept) {
  Start("PIXELSPERINCH=48");
  const DecodedGif flag = Picture("/guide/object/bitmap/flag/object.gif");
  EXPECT_EQ(SizeOf(flag), (Size{32, 16}));
  EXPECT_EQ(flag.At(0, 0), RED);
  // The class and name of an object are matched without regard to case, and this request adds
  // nothing to the count of conversions below.
  EXPECT_EQ(SizeOf(Picture("/guide/object/Bitmap/FLAG/object.gif")), (Size{32, 16}));
  EXPECT_EQ(SizeOf(Picture("/guide/object/metafile/shapes/object.gif")), (Size{96, 48}));
  for (int height = 1; height <= 25; ++height) {
    // A width of 0 is worked out from the height in the picture's own proportions of 2 to 1, so
    // `0,7` gives 14 by 7.
    EXPECT_EQ(SizeOf(Picture("/guide/object/bitmap/flag/0," + std::to_string(height))),
              (Size{2 * height, height}));
  }
  // One size, written in three ways, is converted once.
  for (const char* size : {"64", "0064", "64,0"}) {
    EXPECT_EQ(SizeOf(Picture("/guide/object/bitmap/flag/"s + size)), (Size{64, 32})) << size;
  }
  const auto objects = gateway::SnapshotStatistics()[Statistic::OBJECTS];
  // One for the flag at its own size, one for the shapes, 25 for the heights and one for the width
  // of 64. The height 16 counts too, though it comes out at 32 by 16 like the first flag: pictures
  // are told apart by the size asked for.
  EXPECT_EQ(objects.total, 28u);
  EXPECT_EQ(objects.current, 20u);
}

TEST_F(Pictures, AnObjectThatCannotBeShownGetsTheErrorReply) {
  // Rows in a bitmap file are padded to four bytes, so even a single pixel takes four.
  const Bytes bitmap = MakeBitmapFile({1, 1, 1, {BLACK, WHITE}, {0, 0, 0, 0}});
  WriteFile(folder_.Path("dot.bmp"), AsText(bitmap));
  // Opening a fifo that nobody writes to blocks, and /dev/zero never ends. The gateway has to look
  // at the kind of file before it reads, or this test would hang.
  ASSERT_EQ(mkfifo(folder_.Path("fifo").c_str(), 0600), 0);
  ItemId linked;
  {
    // The inner block ends the maker's life before Start() serves the file at the same path.
    InfobaseMaker book(path_, "Book");
    linked = book.AddLinkedObject("Bitmap", "Linked", folder_.Path("dot.bmp"));
    book.AddLinkedObject("Bitmap", "Endless", "/dev/zero");
    book.AddLinkedObject("Bitmap", "Fifo", folder_.Path("fifo"));
    book.AddLinkedObject("Bitmap", "Gone", folder_.Path("gone.bmp"));
    book.AddLinkedObject("Bitmap", "Folder", folder_.Path(""));
    book.AddObject("Bitmap", "Broken", AsBytes("no bitmap"));
    book.AddObject("OLE", "A sheet", {});
    book.Commit();
  }
  Start();
  // An ID may be given by its first number alone.
  EXPECT_EQ(SizeOf(Picture("/guide/object/{" + std::to_string(linked.parts[0]) + "}/object.gif")),
            (Size{1, 1}));
  // An object without data of a class that is no picture is answered with its class, spelled as in
  // the address, and not with an error. The '+' stands for the space in the name.
  EXPECT_EQ(Ask("/guide/object/ole/a+sheet"), PLAIN_TEXT + "OBJECT: ole\n");

  // After the numbers, what failed, on what, and why.
  const std::pair<const char*, std::string> cases[] = {
      {"{999,0,0,0}",
       ":165:314) ERROR 18.471: Cannot find the class of the object 999 in 'guide.kbx': "
       "it does not exist."},
      {"bitmap/none",
       ":165:334) ERROR 18.372: Cannot find the object 'none' in 'guide.kbx': "
       "it does not exist."},
      {"bitmap/broken", ":165:172) Cannot show the picture 'broken': the bitmap "},
      {"bitmap/linked/4097,1", ":165:172)"},
      {"bitmap/linked/-1,-1", ":165:172)"},
      {"bitmap/endless", ":211:120) /dev/zero: that is not a regular file\n"},
      {"bitmap/fifo", ":211:120) " + folder_.Path("fifo") + ": that is not a regular file\n"},
      {"bitmap/gone", ":211:120) " + folder_.Path("gone.bmp") + ": the file does not exist\n"},
      {"bitmap/folder", ":211:120) " + folder_.Path("") + ": that is a folder\n"}};
  for (const auto& [object, site] : cases) {
    // The reply starts with a zero byte. Adding it as a character keeps it in the string, where a
    // literal "\0" would add nothing. The picture `linked`, shown above at its own size, fails
    // here only because of the sizes asked for.
    EXPECT_THAT(Ask("/guide/object/"s + object),
                AllOf(StartsWith('\0' + PLAIN_TEXT + "ERROR: ("), testing::HasSubstr(site)))
        << object;
  }
}

// Draws the text alone on the button colour and compares it dot by dot, so the background around
// the letters has to match as well. The whole text must lie inside the map.
bool ShowsText(const DecodedGif& map, Point place, const std::string& text) {
  Canvas expected(MeasureText(text), BUTTON_FACE);
  DrawText(expected, {}, text);
  for (int y = 0; y < FONT_HEIGHT; ++y) {
    for (int x = 0; x < expected.Dimensions().width; ++x) {
      if (map.At(place.x + x, place.y + y) != expected.At({x, y})) return false;
    }
  }
  return true;
}

TEST_F(Pictures, TheResultsMapDrawsTheQueryAsATree) {
  Start("QUERYMAP=300,60");
  const DecodedGif map = Picture("/guide/query=kestrel+hovers/map.gif?map", false);
  // Stops the test on a wrong size, since the checks below read dots by their place.
  ASSERT_EQ(SizeOf(map), (Size{300, 60}));
  EXPECT_TRUE(ShowsText(map, {5, 5}, "kestrel - 5"));
  EXPECT_TRUE(ShowsText(map, {5, 17}, "hovers - 1"));
  const int bend = 10 + std::max(MeasureText("kestrel - 5").width, MeasureText("hovers - 1").width);
  // The line that joins the two terms runs from 11 to 23, six dots below the top of each text (5
  // and 17), and stands to the right of the wider one.
  for (int y = 11; y <= 23; ++y) EXPECT_EQ(map.At(bend, y), BLACK);
  // The border looks raised: light at the top left and dark at the bottom right, each one dot in
  // from the edge of the 300 by 60 map.
  EXPECT_EQ(map.At(1, 1), BUTTON_HIGHLIGHT);
  EXPECT_EQ(map.At(298, 58), BUTTON_SHADOW);

  EXPECT_THAT(map.palette, testing::Not(testing::Contains(RED)));
  // The unmatched parenthesis makes the query faulty, and only then does red appear in the map.
  EXPECT_THAT(Picture("/guide/query=kestrel)/toc?map", false).palette, testing::Contains(RED));
}

}  // namespace
}  // namespace kestrune::test
