// What a manager remembers of the outline between changes, and how a part of it is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/manager/hits/hit_set.h"

namespace kestrune::engine {

class VirezuduManager;

// The default level and 254 heading levels.
inline constexpr size_t MAX_LEVELS = 255;

// Consecutive heading levels.
struct LevelSpan {
  uint32_t first = 0;
  uint32_t last = 0;         // One that is not met, such as 0, runs to the deepest level.
  bool after_first = false;  // Begin one level below `first`.
  bool direct_only = false;  // Between two positions: leave out what lies under a heading found.
};

// What a manager remembers of the outline between changes: the levels by depth, and the members
// and units of each. An unknown level gives the empty set.
class LevelCache {
 public:
  explicit LevelCache(VirezuduManager& manager) : manager_(manager) {}
  LevelCache(const LevelCache&) = delete;

  // The level IDs by depth; the first is the default level's. Valid until the next call.
  std::span<const uint32_t> LevelTable();

  // The members of a level. The first raises "not found" for an unknown level.
  HitSet GetLevelHits(uint32_t level_id);
  HitSet GetCachedLevelHits(uint32_t level_id);
  HitSet GetLevelMembersBetween(uint32_t level_id, const Tumbler& from, const Tumbler& to);

  // Range sets: each member, or each of `hits`, paired with the end of its unit.
  HitSet GetLevelRanges(uint32_t level_id);
  HitSet GetTermUnitRanges(uint32_t level_id, const HitSet& hits);

  // The members of a span of levels; all of them, or those whose units hold one of `hits`.
  HitSet GetLevelsHits(const LevelSpan& levels);
  HitSet GetUnitStartsWithHits(const LevelSpan& levels, const HitSet& hits);

  // The same, not below `from` and below `to`.
  HitSet GetLevelsMembersBetween(const LevelSpan& levels, const Tumbler& from, Tumbler to);
  HitSet GetUnitStartsBetween(const LevelSpan& levels, const Tumbler& from, Tumbler to,
                              const HitSet& hits);

 private:
  // Each table is by depth, and each set is made when it is first asked for.
  struct Tables {
    std::optional<uint32_t> stamp;  // The manager's change count when the tables were begun.
    std::vector<uint32_t> level_ids;
    std::vector<std::optional<HitSet>> members;
    std::vector<std::optional<HitSet>> ranges;
  };

  VirezuduManager& manager_;
  Tables tables_;
};

}  // namespace kestrune::engine
