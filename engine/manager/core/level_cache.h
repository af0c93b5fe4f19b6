// What a manager remembers of the outline between changes, and how a part of it is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/manager/hits/hit_set.h"

namespace kestrune::engine {

// The default level and 254 heading levels.
inline constexpr size_t MAX_LEVELS = 255;

// Consecutive heading levels.
struct LevelSpan {
  uint32_t first = 0;
  uint32_t last = 0;         // One that is not met, such as 0, runs to the deepest level.
  bool after_first = false;  // Begin one level below `first`.
  bool direct_only = false;  // Between two positions: leave out what lies under a heading found.
};

// Each table is by depth, and each set is made when it is first asked for.
struct LevelCache {
  std::optional<uint32_t> stamp;  // The manager's change count when the tables were begun.
  std::vector<uint32_t> level_ids;
  std::vector<std::optional<HitSet>> members;
  std::vector<std::optional<HitSet>> ranges;
};

}  // namespace kestrune::engine
