// An input is the requested width and height, a byte each, and then the picture.
#include "gateway/images/picture_converter.h"
#include "tests/gateway/support/pictures.h"
#include "tests/stress/fuzz/fuzz_targets.h"

namespace kestrune::test {
namespace {

constexpr size_t SIZE_BYTES = 2;
constexpr platform::Size PIXELS_PER_INCH = {24, 24};  // Small pictures make quick runs.

std::vector<Bytes> WithSizes(const std::vector<Bytes>& pictures) {
  std::vector<Bytes> seeds;
  for (const Bytes& picture : pictures) {
    for (const Bytes& size : {Bytes{0, 0}, Bytes{20, 0}}) {
      AppendBytes(seeds.emplace_back(size), picture);
    }
  }
  return seeds;
}

void Convert(ByteView input, auto convert) {
  if (input.size() < SIZE_BYTES) return;
  Bytes gif;
  try {
    gif = convert(input.subspan(SIZE_BYTES), platform::Size{input[0], input[1]});
  } catch (const platform::BadPicture&) {
    return;
  }
  DecodeGif(gif);
}

std::vector<Bytes> BitmapSeeds() {
  enum { RUNS_OF_8 = 1, RUNS_OF_4 = 2 };
  const platform::Palette table = {{0, 0, 0}, {255, 0, 0}};
  const Bytes runs = {2, 1, 0, 3, 1, 0, 1, 0, 0, 0, 0, 2, 1, 0, 1, 1, 0, 1};
  std::vector<Bytes> pictures = {MakeBitmap({5, 2, 8, table, runs, RUNS_OF_8}),
                                 MakeBitmap({5, 2, 4, table, runs, RUNS_OF_4})};
  for (const int bits : {1, 4, 8, 16, 24, 32}) {
    pictures.push_back(MakeBitmapFile({3, 2, bits, table, Bytes(24, 1)}));
  }
  return WithSizes(pictures);
}

void RunBitmap(ByteView input) { Convert(input, gateway::BitmapToGif); }

std::vector<Bytes> MetafileSeeds() { return WithSizes({SampleMetafile()}); }

void RunMetafile(ByteView input) {
  Convert(input, [](ByteView metafile, platform::Size size) {
    return gateway::MetafileToGif(metafile, size, PIXELS_PER_INCH);
  });
}

}  // namespace

const FuzzTarget BITMAP_TARGET = {"bitmap", BitmapSeeds, RunBitmap};
const FuzzTarget METAFILE_TARGET = {"metafile", MetafileSeeds, RunMetafile};

}  // namespace kestrune::test
