// An infobase's levels by depth. Depth 1 is the outermost heading; the deepest level, of ID 0, is
// that of ordinary text.
#pragma once

#include <kbx.h>

#include <memory_resource>
#include <optional>
#include <vector>

namespace kestrune::client {

class LevelTable {
 public:
  explicit LevelTable(VirezuduHandle& infobase);

  void LoadLevelTable();

  // Each reloads the table once before it gives up and throws: another user may have added a level.
  uint32_t GetLevelIdByDepth(uint32_t depth);
  uint32_t GetDepth(uint32_t id);

  // The deepest heading level within `depth`; 0 when there is none.
  uint32_t HeadingLevelWithin(uint32_t depth);

 private:
  VirezuduHandle& infobase_;
  std::pmr::vector<uint32_t> ids_;  // In the engine's order: level 0, then depths 1, 2, ...
};

// The ID of a level; nothing when there is none of that name.
std::optional<uint32_t> FindLevelId(VirezuduHandle& infobase, const char* name);

}  // namespace kestrune::client
