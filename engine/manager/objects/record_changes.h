// What the record and group requests share: finding a record, and amending its entry.
#pragma once

#include "engine/manager/core/imanager.h"
#include "engine/manager/model/record_entries.h"
#include "engine/manager/objects/records.h"

namespace kestrune::engine {

// Raises "not found" at `site` when there is no record at `tumbler`.
inline RecordEntry RequiredRecord(const VirezuduManager& manager, const Tumbler& tumbler,
                                  Site site) {
  RecordEntry record(manager.FormatNumber());
  if (!FindRecordEntry(manager, tumbler, record)) Raise(Message::NOT_FOUND, site);
  return record;
}

// The content stream that is stored at `address`, which may be null.
Bytes ReadContent(const VirezuduManager& manager, PageStore& store, BlockAddress address);

// Both write a new chain in the top layer. The second frees the one that the entry had there.
BlockAddress StoreContent(VirezuduManager& manager, ByteView content);
void ReplaceContent(VirezuduManager& manager, RecordEntry& record, ByteView content);

// LayerStack::ChangeEntry for a record that FindRecordEntry has loaded. It keeps the record's
// origin, by which the commit tells whether another connection got there first.
template <typename Edit>
void AmendRecord(VirezuduManager& manager, RecordEntry& record, uint16_t change_bits, Edit edit) {
  const uint32_t origin = record.origin;
  manager.ChangeEntry(record, change_bits, [&] {
    record.origin = origin;
    edit();
  });
}

}  // namespace kestrune::engine
