// imview: the requests that make, read and change sets. Those that treat a set as a table of
// contents are in branch_requests.cpp.
#include <memory>

#include "engine/manager/entry/imanager.h"
#include "engine/manager/model/record_paths.h"
#include "engine/manager/objects/records.h"
#include "engine/manager/query/query_view.h"

namespace kestrune::engine {

using namespace protocol;

// Three steps in a fixed order: pending hits are written, the query is evaluated into a view that
// no handle refers to yet, and only then is the handle made.
void VirezuduManager::feCreateSet(CreateSetBlock& block) {
  // Not while pages are being watched: the callback must never meet a half-written index.
  WritePendingHits();
  auto view = std::make_unique<QueryView>();
  view->Evaluate(*this, block);
  // If the evaluation throws, this line is not reached: the unique_ptr frees the view and the
  // block's handle stays as it was.
  block.handle = NewObjectHandle(block.header.target, std::move(view));
}

void VirezuduManager::feDestroySet(MethodBlock& block) {
  // The returned view goes unused. The call makes the handle resolve as a QueryView before
  // anything is freed.
  ViewOf(block.target);
  FreeObjectHandle(block.target);
}

void VirezuduManager::feGetRecordCount(RecordCountBlock& block) {
  block.count = ViewOf(block.header.target).Set().Count();
}

void VirezuduManager::feGetSetRecord(GetSetRecordBlock& block) {
  const std::optional<Tumbler> position = ViewOf(block.header.target).SeekHit(block.index);
  // An index without an entry gives no position, and the block's path is then left unwritten.
  if (!position) Throw(IMPOSSIBLE_ARGUMENT);
  CopyPath(*position, block.path);
}

// A record that the set lacks is no error here. The index alone does not tell whether it was
// found; the comparison does, being 0 for a match, and a caller may leave that out by passing
// null.
void VirezuduManager::feLocateSetRecord(LocateSetRecordBlock& block) {
  const HitSet::Place place = ViewOf(block.header.target).Set().Find(TumblerOf(block.path));
  block.index = place.index;
  if (block.comparison) *block.comparison = static_cast<int16_t>(place.comparison);
}

void VirezuduManager::feAddRecordToSet(SetRecordBlock& block) {
  block.index = ViewOf(block.header.target).InsertPosition(TumblerOf(block.path));
}

void VirezuduManager::feRemoveRecordFromSet(SetRecordBlock& block) {
  block.index = ViewOf(block.header.target).RemovePosition(TumblerOf(block.path));
}

void VirezuduManager::feAddSetRecords(SetRangeBlock& block) {
  ViewOf(block.header.target).CombineRange(QN_OR, ViewOf(block.source), block.first, block.count);
}

void VirezuduManager::feRemoveSetRecords(SetRangeBlock& block) {
  ViewOf(block.header.target).CombineRange(QN_NOT, ViewOf(block.source), block.first, block.count);
}

void VirezuduManager::feMapRecord(MapRecordBlock& block) {
  const HitSet::Place place = ViewOf(block.header.target).MapHit(block.index, ViewOf(block.other));
  block.other_index = place.index;
  block.comparison = static_cast<int16_t>(place.comparison);
}

void VirezuduManager::feFindSetRecord(FindSetRecordBlock& block) {
  const QueryView::Neighbour neighbour =
      ViewOf(block.header.target)
          .FindNeighbour(block.start, ViewOf(block.other), block.forward != 0);
  block.index = neighbour.index;
  block.other_index = neighbour.other_index;
}

void VirezuduManager::feLockSetRecords(LockSetRecordsBlock& block) {
  // ClaimSetRange takes the set by value, so the walk moves the place of a copy and the view keeps
  // its own.
  ClaimSetRange(ViewOf(block.header.target).Set(), block.first, block.count);
}

void VirezuduManager::ClaimSetRange(HitSet set, uint32_t first, uint32_t count) {
  // With a count of 0, a `first` outside the set does not throw and write access is not asked for.
  if (count == 0) return;
  if (!set.Seek(first)) Throw(IMPOSSIBLE_ARGUMENT);
  RequireWriteAccess(Site{717});
  // All or none: a refused claim must not leave the earlier ones behind.
  RunUnitOfWork([&] {
    // Seek has left the copy at `first`. In a set of 5 entries, `first` 3 and `count` 10 claim
    // entries 3 and 4, then the end of the set stops the loop.
    for (; count > 0 && !set.AtEnd(); --count) ClaimRecord(*this, *set.Next());
  });
}

}  // namespace kestrune::engine
