// What is asked again and again while records are shown: their items' kinds and the stored formats
// of their levels and styles. It is dropped at every change through the same handle, and when the
// engine has noticed another user's commit.
#pragma once

#include <kbx.h>

#include <memory_resource>
#include <optional>
#include <unordered_map>

#include "client/core/item_kinds.h"
#include "client/core/named_resources.h"

namespace kestrune::client {

class ItemCache {
 public:
  explicit ItemCache(VirezuduHandle& infobase);

  void Clear();

  // The stored format of a style, or of a level, field or highlighter; valid until the next call
  // into the cache. Throws when there is none.
  ByteView StyleFormat(uint32_t style_id);
  ByteView ItemFormat(ResourceClass format_class, uint32_t item_id);

  // Does not look at the stamp: an item keeps its kind, and its ID is never used again.
  std::optional<ItemKind> Kind(uint32_t item_id);

 private:
  void DropIfStale();
  template <typename FindResource>
  ByteView Format(uint64_t key, FindResource find_resource);

  VirezuduHandle& infobase_;
  uint32_t stamp_ = 0;
  std::pmr::unordered_map<uint64_t, StreamData> formats_;
  std::pmr::unordered_map<uint32_t, ItemKind> kinds_;
};

}  // namespace kestrune::client
