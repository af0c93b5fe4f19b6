// The tagged items that carry character and paragraph formats.
#pragma once

#include <kbx.h>

#include "client/core/catalog.h"
#include "engine/protocol/content_stream.h"

namespace kestrune::client {

// Appends an item for each attribute in which `format` differs from `previous`.
void AppendCharFormat(Catalog& catalog, const CharFormat& previous, const CharFormat& format,
                      Bytes& stream);

// Appends an item for each attribute that `format` sets and the infobase's form can hold.
void AppendParaFormat(const ParaFormat& format, bool older_form, Bytes& stream);

// Applies an item to `format`. False, and no change, when the item is no attribute.
bool ApplyCharAttribute(Catalog& catalog, const protocol::ContentUnit& item, CharFormat& format);
bool ApplyParaAttribute(const protocol::ContentUnit& item, ParaFormat& format);

}  // namespace kestrune::client
