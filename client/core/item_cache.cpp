/*
 * Remembers formats and item kinds so that the engine need not be asked for them each time. A
 * format lookup first compares the engine's version stamp with the last one seen, and a different
 * stamp empties both maps. Kind skips that check.
 */
#include "client/core/item_cache.h"

#include "client/core/virezudu_handle.h"

namespace kestrune::client {

using namespace protocol;

ItemCache::ItemCache(VirezuduHandle& infobase)
    : infobase_(infobase), formats_(&infobase.pool), kinds_(&infobase.pool) {}

void ItemCache::Clear() {
  if (!formats_.empty()) formats_.clear();
  if (!kinds_.empty()) kinds_.clear();
}

void ItemCache::DropIfStale() {
  uint32_t stamp = 0;
  Request(FE_GET_VERSION_STAMP, infobase_.Engine(), VersionStampBlock{.stamp = &stamp});
  if (stamp != stamp_) Clear();
  stamp_ = stamp;
}

template <typename FindResource>
ByteView ItemCache::Format(uint64_t key, FindResource find_resource) {
  DropIfStale();
  if (const auto known = formats_.find(key); known != formats_.end()) return known->second;
  StreamData stored = ReadNamedResource(infobase_, find_resource(), PARAGRAPH_RECORD_SIZE);
  // The view looks into the map's entry, so a later Clear ends it.
  return formats_.emplace(key, std::move(stored)).first->second;
}

ByteView ItemCache::StyleFormat(uint32_t style_id) {
  return Format(style_id, [&] { return style_id; });
}

ByteView ItemCache::ItemFormat(ResourceClass format_class, uint32_t item_id) {
  // The class goes into the upper 32 bits, where a style's key has 0, so style 7 and item 7 of
  // class 20 have different keys.
  return Format(uint64_t{format_class} << 32 | item_id,
                [&] { return GetItemFormatId(infobase_, format_class, item_id); });
}

std::optional<ItemKind> ItemCache::Kind(uint32_t item_id) {
  if (const auto known = kinds_.find(item_id); known != kinds_.end()) return known->second;
  GetFieldNameBlock item{.item_id = item_id};
  // A failure is not remembered, so the next call asks again.
  if (Send(FE_GET_FIELD_NAME, infobase_.Engine(), item) != FE_OK) return std::nullopt;
  return kinds_[item_id] = static_cast<ItemKind>(item.kind - ITEM_KIND_OFFSET);
}

}  // namespace kestrune::client
