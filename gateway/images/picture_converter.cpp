/*
 * Turns stored bitmaps and metafiles into GIF images. A plain bitmap that is wanted at its own
 * size goes straight to the encoder; any other is decoded and stretched onto a MemoryCanvas, and a
 * metafile is played onto one, which then encodes itself. Both ways report data that ends too
 * early as a BadPicture.
 */
#include "gateway/images/picture_converter.h"

#include <cstdlib>

#include "gateway/images/gif_encoder.h"
#include "gateway/images/memory_canvas.h"
#include "platform/graphics/metafile.h"

namespace kestrune::gateway {
namespace {

using platform::Rect;
using platform::Size;

//   0     4        6      8     10      12       14               16  20         22
//   | key | handle | left | top | right | bottom | units per inch | 0 | checksum | metafile ...
struct PlaceableMetafile {
  static constexpr uint32_t KEY = 0x9AC6CDD7;
  static constexpr size_t BOUNDS_OFFSET = 6;
  static constexpr size_t UNITS_OFFSET = 14;
  static constexpr size_t HEADER_SIZE = 22;
  static constexpr int TWIPS_PER_INCH = 1440;

  // Without the key the defaults below stay in force and the records begin at the first byte.
  explicit PlaceableMetafile(ByteView bytes) : records(bytes) {
    if (LoadU32(bytes, 0) != KEY) return;
    const auto edge = [&](size_t index) { return Load<int16_t>(bytes, BOUNDS_OFFSET + 2 * index); };
    bounds = {edge(0), edge(1), edge(2), edge(3)};
    // Units of 0 are passed over, as Scaled() divides by them.
    if (const int units = LoadU16(bytes, UNITS_OFFSET); units != 0) units_per_inch = units;
    records = Slice(bytes, HEADER_SIZE);
  }

  // At 96 pixels per inch this gives 4320 * 96 / 1440 = 288 pixels a side.
  Rect bounds = {0, 0, 3 * TWIPS_PER_INCH, 3 * TWIPS_PER_INCH};
  int units_per_inch = TWIPS_PER_INCH;
  ByteView records;
};

// A side that is computed never shrinks to nothing.
int64_t Scaled(int64_t length, int64_t factor, int64_t divisor) {
  return std::max<int64_t>(std::abs(length * factor / divisor), 1);
}

// Only a size that is asked for is bounded by the largest picture that is drawn.
MemoryCanvas CanvasFor(const platform::Dib& bitmap, Size requested) {
  const Size own = bitmap.Dimensions();
  // A true-colour bitmap's table is only a hint; a palette chosen for its pixels does better.
  const bool indexed = bitmap.BitsPerPixel() <= MemoryCanvas::MAX_BITS_PER_PIXEL;
  platform::Palette palette = indexed ? bitmap.ColorTable() : platform::Palette();
  if (requested == Size()) {
    return MemoryCanvas::CreateLike(bitmap.BitsPerPixel(), own, std::move(palette));
  }
  const auto [width, height] = requested;
  return MemoryCanvas::Create(
      bitmap.BitsPerPixel(), width != 0 ? width : Scaled(height, own.width, own.height),
      height != 0 ? height : Scaled(width, own.height, own.width), std::move(palette));
}

}  // namespace

Bytes BitmapToGif(ByteView bitmap, Size requested) try {
  const platform::Dib dib(bitmap);
  if (requested == Size() && dib.IsPlain()) return EncodeGif(bitmap);

  MemoryCanvas canvas = CanvasFor(dib, requested);
  canvas.Stretch(dib.Decode(), Rect::At({}, dib.Dimensions()), canvas.Bounds());
  return canvas.ToGif();
} catch (const OutOfBounds&) {
  throw platform::BadPicture("The bitmap is cut short");
}

Bytes MetafileToGif(ByteView metafile, Size requested, Size pixels_per_inch) try {
  const PlaceableMetafile picture(metafile);
  // Each side is settled by itself, so one requested side leaves the other at its natural length,
  // unlike with a bitmap.
  const auto side = [&](int wanted, int units, int resolution) {
    return wanted != 0 ? wanted : Scaled(units, resolution, picture.units_per_inch);
  };
  MemoryCanvas canvas =
      MemoryCanvas::Create(MemoryCanvas::MAX_BITS_PER_PIXEL,
                           side(requested.width, picture.bounds.Width(), pixels_per_inch.width),
                           side(requested.height, picture.bounds.Height(), pixels_per_inch.height));

  // Must come before the records are played, which draw over it; it shows wherever they leave the
  // canvas bare.
  canvas.FillRect(canvas.Bounds(), platform::BUTTON_FACE);
  platform::PlayMetafile(canvas, picture.records, picture.bounds);
  return canvas.ToGif();
} catch (const OutOfBounds&) {
  throw platform::BadPicture("The metafile is cut short");
}

}  // namespace kestrune::gateway
