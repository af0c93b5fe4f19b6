// Finds out which index entries change when a record's content is replaced.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/manager/content/content_sink.h"
#include "engine/manager/content/indexed_content.h"
#include "engine/manager/core/pending_hits.h"
#include "engine/manager/language/language.h"

namespace kestrune::engine {

class VirezuduManager;

// Collects the index entries that one content belongs to, as key numbers of `changes`.
class ContentIndexSink final : public ContentSink {
 public:
  using Keys = std::vector<PendingHits::KeyNumber>;

  ContentIndexSink(VirezuduManager& manager, PendingHits& changes, uint32_t text_item);

  // In any order, and perhaps more than once.
  Keys Scan(const IndexedContent& content);

  ItemIndexing EnterField(uint32_t item) override;
  void AddWord(uint32_t item) override;
  void EndWord() override { word_key_.reset(); }
  void AddLongValue(uint32_t item, int32_t value) override;
  void AddNumberValue(uint32_t item, double value) override;
  Bytes DatePictureOf(uint32_t item) override;
  void AddText(std::string_view heading) override;

 private:
  void Add(const IndexKey& key) { keys_.push_back(changes_.NumberOf(key)); }

  VirezuduManager& manager_;
  PendingHits& changes_;
  const uint32_t text_item_;

  uint32_t level_id_ = 0;
  Keys keys_;
  std::optional<std::string_view> word_key_;  // Made once for all the items of a word.
  SortKeyBuffer word_key_buffer_;
};

// Enters into `changes` the entries that the record at `position` joins and leaves. A word that
// stays in the record costs no change.
void ReindexRecordContent(VirezuduManager& manager, const Tumbler& position,
                          const IndexedContent& before, const IndexedContent& after,
                          PendingHits& changes);

// The same for the changes that the manager puts off, which are written once they are many. A
// record is indexed again for a new level too: its heading is a term of its level.
void ReindexRecord(VirezuduManager& manager, const Tumbler& position, const IndexedContent& before,
                   const IndexedContent& after);

}  // namespace kestrune::engine
