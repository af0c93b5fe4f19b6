// The stored forms of character and paragraph formats, of which styles, levels, fields and
// highlighters are made. docs/content-stream.md gives the layouts.
//
// Packing fills the first bytes of `packed`, unpacking reads them; both throw OutOfBounds when
// there are too few. Packing more than KBX_MAX_TAB_STOPS throws CLIENT_ERR_BAD_ARGUMENT.
#pragma once

#include <kbx.h>

#include <cstddef>

#include "client/content/catalog.h"
#include "platform/system/bytes.h"

namespace kestrune::client {

constexpr size_t PACKED_CHAR_FORMAT_SIZE = 51;
constexpr size_t PACKED_PARA_FORMAT_SIZE = 194;

void PackCharFormat(const CharFormat& format, ByteSpan packed);
CharFormat UnpackCharFormat(ByteView packed);
void PackParaFormat(const ParaFormat& format, ByteSpan packed);
ParaFormat UnpackParaFormat(ByteView packed);

// The older forms, named after their sizes. They keep the typeface as the ID of a named resource,
// which packing creates. The last two have no mask, and read back with every attribute set.
constexpr size_t PACKED_CHAR_FORMAT_21_SIZE = 21;
constexpr size_t PACKED_CHAR_FORMAT_19_SIZE = 19;
constexpr size_t PACKED_PARA_FORMAT_162_SIZE = 162;

void PackCharFormat21(Catalog& catalog, const CharFormat& format, ByteSpan packed);
CharFormat UnpackCharFormat21(Catalog& catalog, ByteView packed);
void PackCharFormat19(Catalog& catalog, const CharFormat& format, ByteSpan packed);
CharFormat UnpackCharFormat19(Catalog& catalog, ByteView packed);
void PackParaFormat162(const ParaFormat& format, ByteSpan packed);
ParaFormat UnpackParaFormat162(ByteView packed);

}  // namespace kestrune::client
