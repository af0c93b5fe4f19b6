#pragma once

#include <cstdint>

#include "engine/storage/pages/page_store.h"
#include "engine/storage/streams/block_address.h"

namespace kestrune::engine {

// One version of a record, as far as the index cares. The default is a record without content.
struct IndexedContent {
  PageStore* store = nullptr;
  BlockAddress address = {};
  uint32_t level_id = 0;
};

}  // namespace kestrune::engine
