// The entries that stand for a record: under its tumbler, and under its ID.
#pragma once

#include "engine/manager/model/change_bits.h"
#include "engine/storage/index/index_record.h"

namespace kestrune::engine {

class RecordEntry final : public IndexRecord {
 public:
  static constexpr uint16_t TYPE_ID = 1;

  // With the layout that the format of the infobase's bottom file wants.
  explicit RecordEntry(uint16_t format_number) : IndexRecord(LayoutOfFormat(format_number)) {}
  RecordEntry(uint16_t format_number, const Tumbler& position) : RecordEntry(format_number) {
    tumbler = position;
  }

  // Format 10 has neither a record ID nor a base copy.
  static const RecordLayout& LayoutOfFormat(uint16_t format_number);
  static bool HasRecordIds(uint16_t format_number);

  uint16_t TypeId() const override { return TYPE_ID; }
  bool Merge(PageStore& store, PageStore& other_store, const IndexRecord& other) override;

  // The leading fields of every layout, which end with the content's address.
  static constexpr size_t FIELDS_THROUGH_CONTENT = 4;

  Tumbler tumbler;
  HitLists hits;  // The record's groups: each item ID as a position of one number.
  uint32_t level_id = 0;
  BlockAddress content;
  uint32_t version = 0;  // The stamp of the commit that last changed the record.
  uint16_t marker = 0;   // Nonzero when a reconcile left the record for review.
  uint32_t origin = 0;   // In memory: the stored version that the change began from; 0 for none.
  uint32_t record_id = 0;
  BlockAddress base_copy;  // In a shadow: the master's content that the shadow's text began from.
};

// Names one stored version of a record, and is never 0. Each file counts its own versions.
inline uint32_t OriginOf(const RecordEntry& stored) {
  return stored.version * (MEMORY_LAYER + 1) + stored.layer + 1;
}

class RecordIdEntry final : public IndexRecord {
 public:
  static constexpr uint16_t TYPE_ID = 40;

  RecordIdEntry() : IndexRecord(Layout()) {}
  static const RecordLayout& Layout();

  // Whether an infobase of this format keeps these entries.
  static bool IsKept(uint16_t format_number);

  uint16_t TypeId() const override { return TYPE_ID; }
  bool Merge(PageStore& store, PageStore& other_store, const IndexRecord& other) override;

  void SetFromRecordKey(const RecordEntry& record);

  uint32_t record_id = 0;
  Tumbler tumbler;
};

}  // namespace kestrune::engine
