// The entries of the term index: one for each item and word or value, with the records that hold
// it.
#pragma once

#include <string>
#include <utility>

#include "engine/manager/model/entry_hit_lists.h"
#include "engine/storage/index/index_record.h"

namespace kestrune::engine {

template <uint16_t TYPE, char VALUE_LETTER, typename ValueType>
class TermEntry final : public IndexRecord {
 public:
  using Value = ValueType;
  static constexpr uint16_t TYPE_ID = TYPE;

  TermEntry() : IndexRecord(Layout()) {}
  TermEntry(uint32_t item, Value term)
      : IndexRecord(Layout()), item_id(item), value(std::move(term)) {}

  static const RecordLayout& Layout() {
    return LAYOUT<Field<'L', &TermEntry::item_id>, Field<VALUE_LETTER, &TermEntry::value>,
                  Field<'i', &TermEntry::hits>>;
  }

  uint16_t TypeId() const override { return TYPE_ID; }

  // False when no position is left in either list.
  bool Merge(PageStore& store, PageStore& other_store, const IndexRecord& other) override {
    MergeEntryHitLists(*this, store, other_store, static_cast<const TermEntry&>(other).hits);
    return hits.added || hits.removed;
  }

  uint32_t item_id = 0;
  Value value{};
  HitLists hits;
};

using FieldWordEntry = TermEntry<10, 'N', std::string>;  // The word as NormaliseWord gives it.
using FieldLongEntry = TermEntry<11, 'L', int32_t>;      // An integer, a date or a time.
using FieldNumberEntry = TermEntry<12, 'D', double>;

}  // namespace kestrune::engine
