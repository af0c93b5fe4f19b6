// The requests that treat a set of headings as a table of contents, which opens and closes branch
// by branch. The branch of a heading is the records behind it, up to the next heading of its own
// level or a higher one.
#include <algorithm>
#include <vector>

#include "engine/manager/model/level_entries.h"
#include "engine/manager/model/record_entries.h"
#include "engine/manager/model/record_paths.h"
#include "engine/manager/objects/records.h"
#include "engine/manager/query/query_view.h"
#include "engine/manager/query/sets.h"

namespace kestrune::engine {
namespace {

using namespace protocol;

struct Branch {
  Tumbler heading;
  uint32_t level_id;
  Tumbler end;  // The first position that is no longer in it.
  std::vector<uint32_t> deeper_levels = {};

  // Sorts behind the heading and not behind any record that follows it.
  Tumbler AfterHeading() const {
    if (heading.Count() == Tumbler::MAX_COMPONENTS) return Tumbler::Next(heading);
    Tumbler extended = heading;
    extended.Append(0);
    return extended;
  }
};

// Moves `bound` back to the level's first member from `from` on, if that lies before it.
bool NarrowToFirstMember(const VirezuduManager& manager, uint32_t level_id, const Tumbler& from,
                         Tumbler& bound) {
  bool narrowed = false;
  LevelIndexEntry member(level_id, from);
  manager.ForEachEntry(member, [&] {
    narrowed = member.level_id == level_id && member.tumbler < bound;
    return false;
  });
  if (narrowed) bound = member.tumbler;
  return narrowed;
}

// None for a record that is no heading. A record that does not exist is an impossible argument.
std::optional<Branch> FindBranch(VirezuduManager& manager, const RecordPath* path) {
  RecordEntry record(manager.FormatNumber());
  if (!FindRecordEntry(manager, TumblerOf(path), record)) Throw(IMPOSSIBLE_ARGUMENT);
  if (record.level_id == DEFAULT_LEVEL_ID) return std::nullopt;

  Branch branch{record.tumbler, record.level_id, HitSet::EndMark()};
  bool deeper = false;
  for (const uint32_t level_id : manager.Levels().LevelTable()) {
    if (deeper) {
      branch.deeper_levels.push_back(level_id);
    } else if (level_id != DEFAULT_LEVEL_ID) {
      NarrowToFirstMember(manager, level_id, branch.AfterHeading(), branch.end);
      deeper = level_id == branch.level_id;
    }
  }
  return branch;
}

Branch RequiredBranch(VirezuduManager& manager, const RecordPath* path) {
  std::optional<Branch> branch = FindBranch(manager, path);
  if (!branch) Throw(IMPOSSIBLE_ARGUMENT);
  return *std::move(branch);
}

void AddBranchHeadings(VirezuduManager& manager, const AddBranchBlock& block, bool children_only) {
  QueryView& view = ViewOf(block.header.target);
  const Branch branch = RequiredBranch(manager, block.path);
  const LevelSpan levels = {
      .first = branch.level_id, .after_first = true, .direct_only = children_only};
  if (!block.hits) {
    view.CombineWith(QN_OR,
                     manager.Levels().GetLevelsMembersBetween(levels, branch.heading, branch.end));
  } else if (QueryView& hits = ViewOf(block.hits);
             hits.CountBetween(branch.AfterHeading(), branch.end) > 0) {
    view.CombineWith(QN_OR, manager.Levels().GetUnitStartsBetween(levels, branch.heading,
                                                                  branch.end, hits.Set()));
  }
}

std::optional<Tumbler> LastHitBelow(HitSet& hits, const Tumbler& bound) {
  if (hits.Locate(bound) >= 0) hits.SkipBack(1);
  if (hits.Index() < 0) return std::nullopt;
  return hits.Current();
}

// Looks at one child of each deeper level: the first or, given `hits`, the last that has a hit. A
// child of a level lies before every member of the levels between, so the bound keeps shrinking.
uint16_t StateOfBranch(const VirezuduManager& manager, const Branch& branch, QueryView& view,
                       HitSet* hits) {
  uint16_t state = BRANCH_NO_CHILDREN;
  Tumbler bound = branch.end;
  for (const uint32_t level_id : branch.deeper_levels) {
    std::optional<Tumbler> child;
    if (hits) {
      const std::optional<Tumbler> hit = LastHitBelow(*hits, bound);
      if (!hit || *hit < branch.heading) break;
      Tumbler parent = branch.heading;
      if (FindParentAtLevel(manager, *hit, level_id, parent)) child = parent;
    }
    if (NarrowToFirstMember(manager, level_id, branch.heading, bound) && !hits) child = bound;

    if (!child) continue;
    if (!view.ContainsPosition(*child)) return BRANCH_CHILDREN_HIDDEN;
    state = BRANCH_CHILDREN_SHOWN;
  }
  return state;
}

}  // namespace

void feAddChildren(VirezuduManager& manager, AddBranchBlock& block) {
  AddBranchHeadings(manager, block, true);
}

void feAddDescendants(VirezuduManager& manager, AddBranchBlock& block) {
  AddBranchHeadings(manager, block, false);
}

void feRemoveChildren(VirezuduManager& manager, RecordPathBlock& block) {
  QueryView& view = ViewOf(block.header.target);
  const Branch branch = RequiredBranch(manager, block.path);
  view.CombineBetween(QN_NOT, view, branch.AfterHeading(), branch.end);
}

void feGetBranchChildren(VirezuduManager& manager, BranchChildrenBlock& block) {
  const Branch branch = RequiredBranch(manager, block.path);
  block.count = ViewOf(block.header.target).CountBetween(branch.heading, branch.end);
}

void feGetBranchPlusMinus(VirezuduManager& manager, BranchPlusMinusBlock& block) {
  QueryView& view = ViewOf(block.header.target);
  HitSet* hits = block.hits ? &ViewOf(block.hits).Set() : nullptr;
  const std::optional<Branch> branch = FindBranch(manager, block.path);
  block.state = branch ? StateOfBranch(manager, *branch, view, hits) : BRANCH_NO_CHILDREN;
}

void feLoadHeadings(VirezuduManager& manager, LoadHeadingsBlock& block) {
  QueryView& view = ViewOf(block.header.target);
  const std::span<const uint32_t> table = manager.Levels().LevelTable();
  if (table.size() < 2) return view.ReplaceSet({});
  const LevelSpan levels = {.first = table[1], .last = block.level_id};
  view.ReplaceSet(block.hits
                      ? manager.Levels().GetUnitStartsWithHits(levels, ViewOf(block.hits).Set())
                      : manager.Levels().GetLevelsHits(levels));
}

}  // namespace kestrune::engine
