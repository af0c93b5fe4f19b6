// The stored forms of character and paragraph formats, of which styles, levels, fields and
// highlighters are made. docs/content-stream.md gives the layouts.
//
// Unpacking reads the first bytes of `packed`, and throws OutOfBounds when there are too few.
// Packing more than KBX_MAX_TAB_STOPS throws CLIENT_ERR_BAD_ARGUMENT.
#pragma once

#include <kbx.h>

#include <array>
#include <cstdint>

#include "client/core/catalog.h"
#include "platform/system/bytes.h"

namespace kestrune::client {

using PackedCharFormat = std::array<uint8_t, 51>;
using PackedParaFormat = std::array<uint8_t, 194>;

PackedCharFormat PackCharFormat(const CharFormat& format);
CharFormat UnpackCharFormat(ByteView packed);
PackedParaFormat PackParaFormat(const ParaFormat& format);
ParaFormat UnpackParaFormat(ByteView packed);

// The older forms, named after their sizes. They keep the typeface as the ID of a named resource,
// which packing creates. The last two have no mask, and read back with every attribute set.
using PackedCharFormat21 = std::array<uint8_t, 21>;
using PackedCharFormat19 = std::array<uint8_t, 19>;
using PackedParaFormat162 = std::array<uint8_t, 162>;

PackedCharFormat21 PackCharFormat21(Catalog& catalog, const CharFormat& format);
CharFormat UnpackCharFormat21(Catalog& catalog, ByteView packed);
PackedCharFormat19 PackCharFormat19(Catalog& catalog, const CharFormat& format);
CharFormat UnpackCharFormat19(Catalog& catalog, ByteView packed);
PackedParaFormat162 PackParaFormat162(const ParaFormat& format);
ParaFormat UnpackParaFormat162(ByteView packed);

// The typeface of ordinary text in a new infobase, and of the font ID 0 in the older forms.
void SetDefaultTypeface(CharFormat& format);

}  // namespace kestrune::client
