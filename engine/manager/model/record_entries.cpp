#include "engine/manager/model/record_entries.h"

#include "engine/manager/model/entry_hit_lists.h"
#include "engine/manager/model/record_factories.h"

namespace kestrune::engine {
namespace {

constexpr uint16_t SHORT_LAYOUT_FORMAT = 10;
constexpr uint16_t FIRST_ID_INDEX_FORMAT = 16;

// From this format on the bottom layer has no field for a base copy.
constexpr uint16_t FIRST_FORMAT_WITHOUT_BOTTOM_COPY = 16;

template <typename... More>
const RecordLayout& RecordEntryLayout() {
  return LAYOUT<Field<'T', &RecordEntry::tumbler>, Field<'i', &RecordEntry::hits>,
                Field<'l', &RecordEntry::level_id>, Field<'r', &RecordEntry::content>,
                Field<'l', &RecordEntry::version>, Field<'s', &RecordEntry::marker>,
                Field<'m', &RecordEntry::origin>, More...>;
}

}  // namespace

const RecordLayout& RecordEntry::LayoutOfFormat(uint16_t format_number) {
  if (format_number == SHORT_LAYOUT_FORMAT) return RecordEntryLayout<>();
  return RecordEntryLayout<Field<'l', &RecordEntry::record_id>,
                           Field<'o', &RecordEntry::base_copy>>();
}

bool RecordEntry::HasRecordIds(uint16_t format_number) {
  return format_number != SHORT_LAYOUT_FORMAT;
}

bool RecordEntry::Merge(PageStore& store, PageStore& other_store, const IndexRecord& other) {
  const auto& record = static_cast<const RecordEntry&>(other);
  if (Carries(record, CHANGED_HITS)) MergeEntryHitLists(*this, store, other_store, record.hits);
  if (Carries(record, CHANGED_LEVEL)) level_id = record.level_id;
  if (Carries(record, CHANGED_MARKER)) marker = record.marker;
  if (Carries(record, CHANGED_CONTENT)) {
    CopyBlockChain(other_store, record.content, store, content, BlockCategory::RECORD_CONTENT);
    origin = record.origin;
  }
  const bool keeps_base_copy =
      layer != BASE_LAYER || store.Form().format_number < FIRST_FORMAT_WITHOUT_BOTTOM_COPY;
  if (keeps_base_copy && Carries(record, CHANGED_BASE_COPY)) {
    CopyBlockChain(other_store, record.base_copy, store, base_copy, BlockCategory::RECORD_CONTENT);
  }
  version = record.version;
  return true;
}

const RecordLayout& RecordIdEntry::Layout() {
  return LAYOUT<Field<'L', &RecordIdEntry::record_id>, Field<'t', &RecordIdEntry::tumbler>>;
}

bool RecordIdEntry::IsKept(uint16_t format_number) {
  return format_number >= FIRST_ID_INDEX_FORMAT;
}

bool RecordIdEntry::Merge(PageStore&, PageStore&, const IndexRecord& other) {
  const auto& entry = static_cast<const RecordIdEntry&>(other);
  record_id = entry.record_id;
  tumbler = entry.tumbler;
  return true;
}

void RecordIdEntry::SetFromRecordKey(const RecordEntry& record) {
  record_id = record.record_id;
  tumbler = record.tumbler;
}

}  // namespace kestrune::engine
