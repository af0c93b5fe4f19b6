#include "engine/storage/sharing/claims.h"

namespace kestrune::engine {

std::unique_ptr<Claim> NewClaimOfLogType(uint16_t log_type) {
  switch (log_type) {
    case ItemNameClaim::LOG_TYPE: return std::make_unique<ItemNameClaim>();
    case LevelNameClaim::LOG_TYPE: return std::make_unique<LevelNameClaim>();
    case RecordClaim::LOG_TYPE: return std::make_unique<RecordClaim>();
    case ResourceNameClaim::LOG_TYPE: return std::make_unique<ResourceNameClaim>();
    case SecurityNameClaim::LOG_TYPE: return std::make_unique<SecurityNameClaim>();
    case LevelPositionClaim::LOG_TYPE: return std::make_unique<LevelPositionClaim>();
    case LevelIdClaim::LOG_TYPE: return std::make_unique<LevelIdClaim>();
    default: return nullptr;
  }
}

}  // namespace kestrune::engine
