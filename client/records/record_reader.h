// Reading a record: its content is fetched whole, its hits are located, and it is decoded.
#pragma once

#include "client/core/virezudu_handle.h"

namespace kestrune::client {

// The one reader behind every export that delivers a record's content. `options` may be null.
void ReadRecordContent(VirezuduHandle& infobase, const protocol::RecordPath& path,
                       const ReadOptions* options, ContentCallback callback, void* user_value);

}  // namespace kestrune::client
