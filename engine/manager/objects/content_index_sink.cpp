#include "engine/manager/objects/content_index_sink.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "engine/manager/content/content_scanner.h"
#include "engine/manager/content/record_reader.h"
#include "engine/manager/core/imanager.h"
#include "engine/manager/model/item_entries.h"
#include "engine/manager/model/level_entries.h"
#include "engine/manager/objects/fields.h"

namespace kestrune::engine {
namespace {

using Keys = ContentIndexSink::Keys;

constexpr size_t USUAL_KEY_COUNT = 128;

template <typename Value>
std::string_view BytesOf(const Value& value) {
  return {reinterpret_cast<const char*>(&value), sizeof value};
}

void SortUnique(Keys& keys) {
  std::ranges::sort(keys);
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

Keys Without(const Keys& keys, const Keys& unwanted) {
  Keys rest;
  std::ranges::set_difference(keys, unwanted, std::back_inserter(rest));
  return rest;
}

}  // namespace

ContentIndexSink::ContentIndexSink(VirezuduManager& manager, PendingHits& changes,
                                   uint32_t text_item)
    : manager_(manager), changes_(changes), text_item_(text_item) {}

Keys ContentIndexSink::Scan(const IndexedContent& content) {
  if (content.address.IsNull()) return {};
  level_id_ = content.level_id;
  keys_.reserve(USUAL_KEY_COUNT);

  RecordReader reader(manager_.Dictionary(), manager_.GetLanguage());
  reader.Open(*content.store, content.address);
  ContentScanner(*this, manager_.GetLanguage(), manager_.GetTextModel(), text_item_,
                 manager_.FormatNumber())
      .Scan(reader);
  return std::exchange(keys_, {});
}

ItemIndexing ContentIndexSink::EnterField(uint32_t item) {
  Add({IndexKey::ITEM, item});
  return item == text_item_ ? ItemIndexing() : IndexingOf(manager_, item);
}

void ContentIndexSink::AddWord(uint32_t item) {
  if (!word_key_) word_key_ = manager_.GetLanguage().NormaliseWord(Word(), word_key_buffer_);
  Add({IndexKey::WORD, item, *word_key_});
}

void ContentIndexSink::AddLongValue(uint32_t item, int32_t value) {
  Add({IndexKey::LONG_VALUE, item, BytesOf(value)});
}

void ContentIndexSink::AddNumberValue(uint32_t item, double value) {
  if (std::isnan(value)) return;  // It has no place in the order of a tree.
  if (value == 0) value = 0;      // The two zeros are one key there.
  Add({IndexKey::NUMBER_VALUE, item, BytesOf(value)});
}

Bytes ContentIndexSink::DatePictureOf(uint32_t item) {
  ItemDefinition definition;
  return FindItemById(manager_, item, definition) ? definition.picture : Bytes();
}

void ContentIndexSink::AddText(std::string_view heading) {
  if (level_id_ == DEFAULT_LEVEL_ID) return;
  SortKeyBuffer buffer;
  Add({IndexKey::WORD, level_id_, manager_.GetLanguage().NormaliseWord(heading, buffer)});
}

void ReindexRecordContent(VirezuduManager& manager, const Tumbler& position,
                          const IndexedContent& before, const IndexedContent& after,
                          PendingHits& changes) {
  ContentIndexSink sink(manager, changes, WholeTextItemId(manager));
  Keys old_keys = sink.Scan(before);
  Keys new_keys = sink.Scan(after);
  if (old_keys.empty()) return changes.Change(new_keys, position, HitChange::ADD);

  SortUnique(old_keys);
  SortUnique(new_keys);
  changes.Change(Without(old_keys, new_keys), position, HitChange::REMOVE);
  changes.Change(Without(new_keys, old_keys), position, HitChange::ADD);
}

void ReindexRecord(VirezuduManager& manager, const Tumbler& position, const IndexedContent& before,
                   const IndexedContent& after) {
  ReindexRecordContent(manager, position, before, after, manager.Pending().Changes());
  if (manager.Pending().Changes().IsLarge()) manager.Pending().Write();
}

}  // namespace kestrune::engine
