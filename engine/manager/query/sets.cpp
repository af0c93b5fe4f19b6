// The requests that make, read and change sets. Those that treat a set as a table of
// contents are in branch_requests.cpp.
#include "engine/manager/query/sets.h"

#include <memory>

#include "engine/manager/model/record_paths.h"
#include "engine/manager/objects/records.h"
#include "engine/manager/query/query_view.h"

namespace kestrune::engine {

using namespace protocol;

void feCreateSet(VirezuduManager& manager, CreateSetBlock& block) {
  // Not while pages are being watched: the callback must never meet a half-written index.
  manager.Pending().Write();
  auto view = std::make_unique<QueryView>();
  view->Evaluate(manager, block);
  // The view passes to the handle only once it holds its result, so no handle ever refers to a set
  // that failed to evaluate.
  block.handle = manager.NewObjectHandle(block.header.target, std::move(view));
}

void feDestroySet(VirezuduManager& manager, MethodBlock& block) {
  // The handle has to resolve as a view first; the result itself is not needed to free it.
  ViewOf(block.target);
  manager.FreeObjectHandle(block.target);
}

void feGetRecordCount(VirezuduManager&, RecordCountBlock& block) {
  block.count = ViewOf(block.header.target).Set().Count();
}

void feGetSetRecord(VirezuduManager&, GetSetRecordBlock& block) {
  const std::optional<Tumbler> position = ViewOf(block.header.target).SeekHit(block.index);
  if (!position) Throw(IMPOSSIBLE_ARGUMENT);
  CopyPath(*position, block.path);
}

void feLocateSetRecord(VirezuduManager&, LocateSetRecordBlock& block) {
  const HitSet::Place place = ViewOf(block.header.target).Set().Find(TumblerOf(block.path));
  block.index = place.index;
  if (block.comparison) *block.comparison = static_cast<int16_t>(place.comparison);
}

void feAddRecordToSet(VirezuduManager&, SetRecordBlock& block) {
  // The index is worked out before the insertion and is also where the record then stands. A
  // record already in the set answers its present index.
  block.index = ViewOf(block.header.target).InsertPosition(TumblerOf(block.path));
}

void feRemoveRecordFromSet(VirezuduManager&, SetRecordBlock& block) {
  // Here the index is the one the record had before the removal, or would have had if the set did
  // not hold it.
  block.index = ViewOf(block.header.target).RemovePosition(TumblerOf(block.path));
}

void feAddSetRecords(VirezuduManager&, SetRangeBlock& block) {
  // The source may be the target itself, since the range is sliced into a set of its own before
  // the two are combined.
  ViewOf(block.header.target).CombineRange(QN_OR, ViewOf(block.source), block.first, block.count);
}

void feRemoveSetRecords(VirezuduManager&, SetRangeBlock& block) {
  ViewOf(block.header.target).CombineRange(QN_NOT, ViewOf(block.source), block.first, block.count);
}

void feMapRecord(VirezuduManager&, MapRecordBlock& block) {
  // The index must name an entry of the target set, or MapHit throws. The other set need not hold
  // that record; the comparison tells whether it does.
  const HitSet::Place place = ViewOf(block.header.target).MapHit(block.index, ViewOf(block.other));
  block.other_index = place.index;
  block.comparison = static_cast<int16_t>(place.comparison);
}

void feFindSetRecord(VirezuduManager&, FindSetRecordBlock& block) {
  // When no common entry lies in the chosen direction this throws, and neither index in the block
  // is written.
  const QueryView::Neighbour neighbour =
      ViewOf(block.header.target)
          .FindNeighbour(block.start, ViewOf(block.other), block.forward != 0);
  block.index = neighbour.index;
  block.other_index = neighbour.other_index;
}

void feLockSetRecords(VirezuduManager& manager, LockSetRecordsBlock& block) {
  ClaimSetRange(manager, ViewOf(block.header.target).Set(), block.first, block.count);
}

void ClaimSetRange(VirezuduManager& manager, HitSet set, uint32_t first, uint32_t count) {
  // An empty range succeeds whatever `first` is, even in an empty set, and needs no write access.
  if (count == 0) return;
  if (!set.Seek(first)) Throw(IMPOSSIBLE_ARGUMENT);
  // Asked for before the unit of work opens, so a refusal here leaves nothing to undo.
  manager.RequireWriteAccess(Site{717});
  // All or none: a refused claim must not leave the earlier ones behind.
  manager.RunUnitOfWork([&] {
    // Both `set` and `count` are this function's own copies, so the loop can use them up. A count
    // beyond the end of the set is cut short without an error.
    for (; count > 0 && !set.AtEnd(); --count) ClaimRecord(manager, *set.Next());
  });
}

}  // namespace kestrune::engine
