// Turns the content stream back into content messages.
#pragma once

#include <kbx.h>

#include "client/content/content_units.h"
#include "client/core/catalog.h"
#include "platform/system/bytes.h"

namespace kestrune::client {

// Calls `callback` with the messages of `content` that `options` select (null: all of them), until
// it answers 0. The options' query set and excerpt width are not read: they have gone into `hits`
// and `excerpts`. The content needs no end token. Throws CLIENT_ERR_BAD_VMX when it ends inside an
// item or nests too deeply.
void DecodeContent(Catalog& catalog, ByteView content, const ReadOptions* options,
                   const RangeList& hits, const RangeList& excerpts, ContentCallback callback,
                   void* user_value);

}  // namespace kestrune::client
