#pragma once

#include "platform/graphics/canvas.h"
#include "platform/system/bytes.h"

namespace kestrune::gateway {

// A white canvas that is drawn on and then sent as a GIF image.
class MemoryCanvas : public platform::Canvas {
 public:
  static constexpr int MAX_BITS_PER_PIXEL = 8;

  // More bits per pixel than a GIF image has are capped. Without a palette, one is chosen for what
  // has been drawn. Throws platform::BadPicture unless both sides are 1 to 4096 pixels.
  static MemoryCanvas Create(int bits_per_pixel, int64_t width, int64_t height,
                             platform::Palette palette = {});
  // At the size of a picture that was read, which may be larger.
  static MemoryCanvas CreateLike(int bits_per_pixel, platform::Size size,
                                 platform::Palette palette);

  Bytes ToGif() const;

 private:
  MemoryCanvas(platform::Size size, int bits_per_pixel, platform::Palette palette);

  int bits_per_pixel_;
  platform::Palette palette_;
};

}  // namespace kestrune::gateway
