// The outline as hit sets: the members of levels, and the units that they begin. A unit runs from
// its heading to the next heading of the same or a higher level.
#include <algorithm>
#include <vector>

#include "engine/manager/core/imanager.h"
#include "engine/manager/core/levels.h"
#include "engine/manager/model/level_entries.h"

namespace kestrune::engine {
namespace {

// False when the table is full.
bool StoreAtIndex(uint32_t level_id, size_t depth, std::vector<uint32_t>& table) {
  if (depth >= MAX_LEVELS) return false;
  table.resize(depth + 1, DEFAULT_LEVEL_ID);
  table[depth] = level_id;
  return true;
}

// None for the default level, and for an unknown one.
std::optional<size_t> HeadingDepth(std::span<const uint32_t> table, uint32_t level_id) {
  const auto found = std::find(table.begin() + 1, table.end(), level_id);
  if (found == table.end()) return std::nullopt;
  return found - table.begin();
}

std::vector<uint32_t> LevelsOf(LevelCache& cache, const LevelSpan& levels) {
  const auto table = cache.LevelTable();
  const auto depth = HeadingDepth(table, levels.first);
  if (!depth) return {};
  const auto first = table.begin() + *depth + levels.after_first;
  const auto last = std::find(first, table.end(), levels.last);
  return {first, last == table.end() ? last : last + 1};
}

template <typename SetOfLevel>
HitSet UniteOverLevels(LevelCache& cache, const LevelSpan& levels, SetOfLevel set_of) {
  std::vector<HitSet> sets;
  for (const uint32_t level_id : LevelsOf(cache, levels)) sets.push_back(set_of(level_id));
  return UnionHitSets(std::move(sets));
}

// Deeper headings are direct subordinates only while no heading of this level has begun.
void EndAtFirst(const HitSet& members, Tumbler& to) {
  if (!members.Empty()) to = members.Current();
}

}  // namespace

std::span<const uint32_t> LevelCache::LevelTable() {
  if (tables_.stamp != manager_.ChangeCount()) {
    Tables cache;
    cache.stamp = manager_.ChangeCount();
    cache.level_ids = {DEFAULT_LEVEL_ID};
    ForEachLevel(manager_, "*", [&](const LevelDefinition& level, int32_t depth) {
      return !StoreAtIndex(level.level_id, depth, cache.level_ids);
    });
    cache.members.resize(cache.level_ids.size());
    cache.ranges.resize(cache.level_ids.size());
    tables_ = std::move(cache);
  }
  return tables_.level_ids;
}

HitSet LevelCache::GetLevelHits(uint32_t level_id) {
  return manager_.ReadEntryHits(RequiredLevel(manager_, level_id, Site{797}));
}

HitSet LevelCache::GetCachedLevelHits(uint32_t level_id) {
  const auto depth = HeadingDepth(LevelTable(), level_id);
  if (!depth) return {};
  if (const auto& cached = tables_.members[*depth]) return *cached;

  const auto stamp = tables_.stamp;
  const HitSet members = manager_.ReadEntryHits(RequiredLevel(manager_, level_id, Site{782}));

  // A query's callback may have run during the reads, and have had the tables begun again.
  if (tables_.stamp == stamp) tables_.members[*depth] = members;
  return members;
}

HitSet LevelCache::GetLevelRanges(uint32_t level_id) {
  const auto table = LevelTable();
  const auto depth = HeadingDepth(table, level_id);
  if (!depth) return {};
  if (const auto& cached = tables_.ranges[*depth]) return *cached;

  const auto stamp = tables_.stamp;
  const HitSet bounds = GetLevelsHits({.first = table[1], .last = level_id});
  const HitSet ranges = HitSet::CombineLevelRanges(GetCachedLevelHits(level_id), bounds);
  if (tables_.stamp == stamp) tables_.ranges[*depth] = ranges;
  return ranges;
}

HitSet LevelCache::GetTermUnitRanges(uint32_t level_id, const HitSet& hits) {
  const HitSet ranges = GetLevelRanges(level_id);
  return ranges.Empty() ? HitSet() : HitSet::CombineLevelRanges(hits, ranges);
}

HitSet LevelCache::GetLevelMembersBetween(uint32_t level_id, const Tumbler& from,
                                          const Tumbler& to) {
  return HitSet::CopyBetween(GetCachedLevelHits(level_id), from, to);
}

HitSet LevelCache::GetLevelsHits(const LevelSpan& levels) {
  return UniteOverLevels(*this, levels,
                         [&](uint32_t level_id) { return GetCachedLevelHits(level_id); });
}

HitSet LevelCache::GetUnitStartsWithHits(const LevelSpan& levels, const HitSet& hits) {
  return UniteOverLevels(*this, levels, [&](uint32_t level_id) {
    return HitSet::StartsOfRangesWithHits(GetLevelRanges(level_id), hits);
  });
}

HitSet LevelCache::GetLevelsMembersBetween(const LevelSpan& levels, const Tumbler& from,
                                           Tumbler to) {
  return UniteOverLevels(*this, levels, [&](uint32_t level_id) {
    const HitSet members = GetLevelMembersBetween(level_id, from, to);
    if (levels.direct_only) EndAtFirst(members, to);
    return members;
  });
}

HitSet LevelCache::GetUnitStartsBetween(const LevelSpan& levels, const Tumbler& from, Tumbler to,
                                        const HitSet& hits) {
  return UniteOverLevels(*this, levels, [&](uint32_t level_id) {
    const HitSet starts =
        HitSet::StartsOfRangesWithHitsBetween(GetLevelRanges(level_id), hits, from, to);
    if (levels.direct_only) EndAtFirst(GetLevelMembersBetween(level_id, from, to), to);
    return starts;
  });
}

}  // namespace kestrune::engine
