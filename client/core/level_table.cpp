/*
 * Translates between level IDs and depths through a table of IDs in the engine's order. The place
 * in the table is the depth, except that place 0, ordinary text, has the table's size as its
 * depth. A lookup that misses loads the table again and fails if that does not help.
 */
#include "client/core/level_table.h"

#include <algorithm>
#include <string>

#include "client/core/enumeration.h"
#include "client/core/virezudu_handle.h"

namespace kestrune::client {

using namespace protocol;

LevelTable::LevelTable(VirezuduHandle& infobase) : infobase_(infobase), ids_(&infobase.pool) {}

void LevelTable::LoadLevelTable() {
  std::pmr::vector<uint32_t> ids(ids_.get_allocator());
  const auto add = [&](const char*, uint32_t id, int32_t) {
    // A request that is run again reports from the first level again.
    if (id == 0) ids.clear();
    ids.push_back(id);
  };
  Enumerate(FE_ENUM_LEVELS, infobase_.Engine(), EnumLevelsBlock{.pattern = "*"}, add);
  // Replaced only after the whole enumeration, so a failure on the way keeps the old table.
  ids_ = std::move(ids);
}

uint32_t LevelTable::GetLevelIdByDepth(uint32_t depth) {
  if (depth > ids_.size()) LoadLevelTable();
  if (depth > ids_.size() || ids_.empty()) Fail(CLIENT_ERR_BAD_LEVEL_DEPTH, std::to_string(depth));
  // With the IDs {0, 5, 9}, depth 2 gives 9, and depth 3 wraps around to 0.
  return ids_[depth % ids_.size()];
}

uint32_t LevelTable::GetDepth(uint32_t id) {
  if (std::ranges::find(ids_, id) == ids_.end()) LoadLevelTable();
  const size_t index = std::ranges::find(ids_, id) - ids_.begin();
  if (index == ids_.size()) Fail(CLIENT_ERR_BAD_LEVEL_ID, std::to_string(id));
  return static_cast<uint32_t>(index == 0 ? ids_.size() : index);
}

uint32_t LevelTable::HeadingLevelWithin(uint32_t depth) {
  // Stops one short of the depth of ordinary text: with {0, 5, 9}, depth 3 or 7 becomes 2 and
  // gives 9.
  return GetLevelIdByDepth(std::min(depth, static_cast<uint32_t>(ids_.size() - 1)));
}

std::optional<uint32_t> FindLevelId(VirezuduHandle& infobase, const char* name) {
  const auto found = RequestIfFound(FE_GET_LEVEL_ID, infobase.Engine(),
                                    GetLevelIdBlock{.name = CheckedName(name)});
  if (!found) return std::nullopt;
  return uint32_t{found->level_id};
}

}  // namespace kestrune::client
