// What a shadow and its master store about each other. docs/shadows.md tells why.
#pragma once

#include <cstdint>

#include "engine/storage/index/index_record.h"
#include "engine/storage/sharing/pmgr1.h"

namespace kestrune::engine {

// Values in a shadow's root table, where they change in one step with its entries.
inline constexpr uint16_t ROOT_MASTER_STAMP = 42;   // Of the master that the entries fit.
inline constexpr uint16_t ROOT_COMMIT_TICKET = 43;  // Of a commit to the master that has begun.

// A shadow's next counter values, without the offset that makes IDs of them.
struct ShadowCounters {
  uint32_t item = 1;
  uint32_t resource = 1;
};

// In a master: the last commit that it has taken from a shadow. It is written by that very commit.
class CommitReceipt final : public IndexRecord {
 public:
  static constexpr uint16_t TYPE_ID = 41;

  explicit CommitReceipt(FileIdentity identity = {}) : IndexRecord(Layout()), shadow(identity) {}
  static const RecordLayout& Layout();

  uint16_t TypeId() const override { return TYPE_ID; }

  FileIdentity shadow;
  uint32_t ticket = 0;
  uint32_t master_stamp = 0;
  ShadowCounters counters;
};

// The master's stamp when the shadow was made, or last reconciled or committed.
uint32_t SavedMasterStamp(SharedVirezuduFile& shadow);

// The first values that no shadow has used which was committed to this master.
ShadowCounters CountersOfCommittedShadows(PageStore& master);

// Never lowers the counter.
void RaiseCounter(SharedVirezuduFile& file, uint16_t counter, uint32_t value);

// Moves a shadow's counters past all IDs that its master holds or has held.
void CatchUpCounters(SharedVirezuduFile& shadow, SharedVirezuduFile& master_file,
                     PageStore& master);

}  // namespace kestrune::engine
