// An infobase's pictures as GIF images. A side of `requested` that is 0 is left to the picture.
// Both throw platform::BadPicture for one that is malformed or too large to read, or when a side
// of the image that is asked for is above 4096 pixels.
#pragma once

#include "platform/graphics/dib.h"
#include "platform/system/bytes.h"

namespace kestrune::gateway {

// One requested side alone keeps the bitmap's proportions.
Bytes BitmapToGif(ByteView bitmap, platform::Size requested);

// A metafile without a placeable header is taken to be three inches square.
Bytes MetafileToGif(ByteView metafile, platform::Size requested, platform::Size pixels_per_inch);

}  // namespace kestrune::gateway
