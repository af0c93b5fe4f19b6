/*
 * Makes canvases of a checked size and turns what was drawn on one into a GIF image, by way of a
 * bitmap in memory that EncodeGif() reads. The constructor checks nothing, so both factories check
 * the size before they call it.
 */
#include "gateway/images/memory_canvas.h"

#include "gateway/images/gif_encoder.h"
#include "platform/graphics/dib.h"

namespace kestrune::gateway {

MemoryCanvas::MemoryCanvas(platform::Size size, int bits_per_pixel, platform::Palette palette)
    : Canvas(size), bits_per_pixel_(bits_per_pixel), palette_(std::move(palette)) {}

MemoryCanvas MemoryCanvas::Create(int bits_per_pixel, int64_t width, int64_t height,
                                  platform::Palette palette) {
  if (!platform::IsPictureSize(width, height)) {
    throw platform::BadPicture("A picture's sides must be 1 to 4096 pixels");
  }
  // The sides are narrowed to int only once they have passed the check.
  return MemoryCanvas({static_cast<int>(width), static_cast<int>(height)},
                      std::min(bits_per_pixel, MAX_BITS_PER_PIXEL), std::move(palette));
}

MemoryCanvas MemoryCanvas::CreateLike(int bits_per_pixel, platform::Size size,
                                      platform::Palette palette) {
  if (!platform::IsReadPictureSize(size.width, size.height)) {
    throw platform::BadPicture("The picture is too large");
  }
  return MemoryCanvas(size, std::min(bits_per_pixel, MAX_BITS_PER_PIXEL), std::move(palette));
}

Bytes MemoryCanvas::ToGif() const {
  // The factories capped the depth at 8 bits, the most that EncodeGif() takes.
  return EncodeGif(platform::MakeDib(*this, bits_per_pixel_, palette_));
}

}  // namespace kestrune::gateway
