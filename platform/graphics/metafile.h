#pragma once

#include "platform/graphics/canvas.h"
#include "platform/system/bytes.h"

namespace kestrune::platform {

// Draws a 16-bit metafile (without its placeable header) over the whole canvas. Until the metafile
// chooses a window of its own, `bounds` is the part of it that is shown. Records of unknown kinds
// are skipped; dashes and hatches come out solid. Throws BadPicture or OutOfBounds when the
// metafile is malformed, or asks for more drawing than any sound picture does.
void PlayMetafile(Canvas& canvas, ByteView metafile, const Rect& bounds);

}  // namespace kestrune::platform
