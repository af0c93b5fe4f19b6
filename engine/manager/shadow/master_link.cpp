/*
 * Keeps a shadow's counters and its record of the master's stamp in step with the master, reading
 * the receipts that commits left there.
 */
#include "engine/manager/shadow/master_link.h"

#include <algorithm>

#include "engine/manager/core/shared_virezudu.h"

namespace kestrune::engine {

const RecordLayout& CommitReceipt::Layout() {
  return LAYOUT<Field<'L', &CommitReceipt::shadow, &FileIdentity::a>,
                Field<'L', &CommitReceipt::shadow, &FileIdentity::b>,
                Field<'l', &CommitReceipt::ticket>, Field<'l', &CommitReceipt::master_stamp>,
                Field<'l', &CommitReceipt::counters, &ShadowCounters::item>,
                Field<'l', &CommitReceipt::counters, &ShadowCounters::resource>>;
}

// The title block gets its copy after the commit, so a crash can leave that one behind.
uint32_t SavedMasterStamp(SharedVirezuduFile& shadow) {
  // A stamp missing from the root table counts as 0, so the title's value then stands.
  return std::max(shadow.ReadTitleInfo().value, shadow.Roots().Get(ROOT_MASTER_STAMP).value_or(0));
}

ShadowCounters CountersOfCommittedShadows(PageStore& master) {
  ShadowCounters highest;
  CommitReceipt receipt;
  // Each maximum is taken by itself: receipts with items 5 and 8 and resources 9 and 2 give 8 and
  // 9. Without receipts both stay at 1.
  receipt.ForEach(master, [&] {
    highest.item = std::max(highest.item, receipt.counters.item);
    highest.resource = std::max(highest.resource, receipt.counters.resource);
  });
  return highest;
}

void RaiseCounter(SharedVirezuduFile& file, uint16_t counter, uint32_t value) {
  if (file.GetCounter(counter) < value) file.SetCounter(counter, value);
}

void CatchUpCounters(SharedVirezuduFile& shadow, SharedVirezuduFile& master_file,
                     PageStore& master) {
  const ShadowCounters used = CountersOfCommittedShadows(master);
  RaiseCounter(shadow, ITEM_ID_COUNTER, used.item);
  RaiseCounter(shadow, RESOURCE_ID_COUNTER, used.resource);
  // Record IDs are compared with the master's own counter, not with the receipts, which hold none
  // for records.
  RaiseCounter(shadow, RECORD_ID_COUNTER, master_file.GetCounter(RECORD_ID_COUNTER));
}

}  // namespace kestrune::engine
