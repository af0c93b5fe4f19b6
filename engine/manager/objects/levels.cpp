// The requests that add, remove, rename and list levels.
#include "engine/manager/objects/levels.h"

#include "engine/manager/model/key_matchers.h"
#include "engine/protocol/wildcard.h"
#include "engine/storage/files/registry_page.h"
#include "engine/storage/sharing/claim_table.h"

namespace kestrune::engine {
namespace {

bool IsLevelOfMaster(const VirezuduManager& manager, uint32_t level_id) {
  return manager.IsShadow() && LevelDefinition().FindByNumber(level_id, *manager.Layer(BASE_LAYER));
}

bool HasMembers(const VirezuduManager& manager, uint32_t level_id) {
  LevelIndexEntry member(level_id, {});
  LayeredCursor cursor;
  return manager.SeekForward(cursor, member) && cursor.Top()->Record() &&
         member.level_id == level_id;
}

// Whether another connection has put a record into the level and has not committed yet.
bool IsBeingFilledElsewhere(const VirezuduManager& manager, uint32_t level_id) {
  ClaimTable claims(manager.WritableTransaction());
  for (uint16_t connection = FIRST_CONNECTION_ID; connection <= LAST_CONNECTION_ID; ++connection) {
    LevelIdClaim claim(level_id, connection);
    if (claims.IsClaimedByOther(claim)) return true;
  }
  return false;
}

size_t CountLevelsBeingAddedElsewhere(const VirezuduManager& manager) {
  LevelPositionClaim kind;
  return ClaimTable(manager.WritableTransaction()).CountOtherClaims(kind);
}

// Each position that another connection has claimed narrows the gap behind the neighbour.
Tumbler ClaimPositionBehind(VirezuduManager& manager, const Tumbler& neighbour) {
  Tumbler order = NextLevelPosition(manager, neighbour);
  while (true) {
    order = Tumbler::Between(neighbour, order);
    const ResultCode result = ResultOf([&] { ClaimLevelPosition(manager, order); });
    if (result == 0) return order;
    if (result != CodeOf(Message::CLAIMED_BY_OTHER)) Throw(result);
  }
}

// Where an enumeration begins. For SeekMode::KEY it loads `level`.
SeekMode ChooseStart(const VirezuduManager& manager, const protocol::EnumLevelsBlock& block,
                     LevelDefinition& level) {
  if (block.start == protocol::START_AT_END) return SeekMode::LAST;
  if (protocol::HasWildcard(TextArgument(block.pattern))) {
    return block.forward ? SeekMode::FIRST : SeekMode::LAST;
  }
  const bool found = FindLevelByNamePrefix(manager, TextArgument(block.start), level) > 0;
  return found ? SeekMode::KEY : SeekMode::FIRST;
}

}  // namespace

void ClaimLevelName(VirezuduManager& manager, std::string_view name) {
  LevelNameClaim claim(manager.GetLanguage().ToLower(name));
  manager.TakeClaim(claim);
}

void ClaimLevelPosition(VirezuduManager& manager, const Tumbler& order) {
  LevelPositionClaim claim(order);
  manager.TakeClaim(claim);
}

void ClaimLevelId(VirezuduManager& manager, uint32_t level_id) {
  LevelIdClaim claim(level_id, manager.WritableStore().ConnectionId());
  manager.TakeClaim(claim);
}

void feAddLevel(VirezuduManager& manager, protocol::AddLevelBlock& block) {
  const std::string_view name = NameArgument(block.name);
  ClaimLevelName(manager, name);
  manager.RefreshLayerCaches();
  if (LevelDefinition namesake; FindLevelByName(manager, name, namesake)) {
    Raise(Message::ALREADY_EXISTS, Site{282});
  }
  const LevelDefinition neighbour = RequiredLevel(manager, block.after_level_id, Site{287});
  ClaimLevelName(manager, neighbour.name);
  if (manager.Levels().LevelTable().size() + CountLevelsBeingAddedElsewhere(manager) >=
      MAX_LEVELS) {
    Raise(Message::TOO_MANY_LEVELS, Site{306});
  }

  LevelDefinition level;
  level.name = name;
  level.level_id = manager.NextCounterValue(ITEM_ID_COUNTER);
  level.order = ClaimPositionBehind(manager, neighbour.order);
  manager.WriteEntry(level);
  block.level_id = level.level_id;
  manager.NoteChange();
}

void feRemoveLevel(VirezuduManager& manager, protocol::LevelIdBlock& block) {
  const uint32_t level_id = block.level_id;
  if (level_id == DEFAULT_LEVEL_ID) Raise(Message::DEFAULT_LEVEL_PROTECTED, Site{77});
  manager.RefreshLayerCaches();
  LevelDefinition level = RequiredLevel(manager, level_id, Site{85});
  if (IsLevelOfMaster(manager, level_id)) Raise(Message::MASTER_LEVEL_PROTECTED, Site{98});

  ClaimLevelName(manager, level.name);
  if (HasMembers(manager, level_id)) Raise(Message::LEVEL_IN_USE, Site{128});
  if (IsBeingFilledElsewhere(manager, level_id)) Raise(Message::LEVEL_IN_USE, Site{142});

  // Whoever has just given up such a claim has committed its records.
  manager.RefreshLayerCaches();
  if (HasMembers(manager, level_id)) Raise(Message::LEVEL_IN_USE, Site{128});
  manager.RemoveEntry(level);
  manager.NoteChange();
}

void feRenameLevel(VirezuduManager& manager, protocol::RenameLevelBlock& block) {
  const std::string_view old_name = NameArgument(block.old_name);
  const std::string_view new_name = NameArgument(block.new_name);
  ClaimLevelName(manager, new_name);
  ClaimLevelName(manager, old_name);
  manager.RefreshLayerCaches();

  LevelDefinition level;
  if (!FindLevelByName(manager, old_name, level)) Raise(Message::NOT_FOUND, Site{369});
  LevelDefinition namesake;
  if (FindLevelByName(manager, new_name, namesake) && namesake.level_id != level.level_id) {
    Raise(Message::ALREADY_EXISTS, Site{376});
  }
  manager.ChangeEntry(level, CHANGED_NAME, [&] { level.name = new_name; });
}

void feClaimLevelName(VirezuduManager& manager, protocol::LevelIdBlock& block) {
  manager.RefreshLayerCaches();
  ClaimLevelName(manager, RequiredLevel(manager, block.level_id, Site{244}).name);
}

void feGetLevelId(VirezuduManager& manager, protocol::GetLevelIdBlock& block) {
  LevelDefinition level;
  if (!FindLevelByName(manager, TextArgument(block.name), level))
    Raise(Message::NOT_FOUND, Site{162});
  block.level_id = level.level_id;
}

void feGetLevelName(VirezuduManager& manager, protocol::GetLevelNameBlock& block) {
  CopyText(RequiredLevel(manager, block.level_id, Site{259}).name, block.name);
}

void feEnumLevels(VirezuduManager& manager, protocol::EnumLevelsBlock& block) {
  const protocol::LevelCallback callback = Required(block.callback);
  const auto report = [&](const LevelDefinition& match, int32_t index) {
    return callback(match.name.c_str(), match.level_id, static_cast<int16_t>(index),
                    block.user_value) != 0;
  };
  PresentLevels matcher(manager, TextArgument(block.pattern), report);

  LevelDefinition level;
  const SeekMode start = ChooseStart(manager, block, level);
  block.steps = manager.Enumerate(level, matcher, block.steps, block.forward != 0, start);
}

}  // namespace kestrune::engine
