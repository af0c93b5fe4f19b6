// The two requests that move changes between a shadow and its master.
#pragma once

#include "engine/manager/core/imanager.h"

namespace kestrune::engine {

void feReconcileShadow(VirezuduManager& manager, protocol::ReconcileShadowBlock& block);
void feCommitToLowerLayer(VirezuduManager& manager, protocol::TransactionBlock& block);

bool IsReconcileNeeded(const VirezuduManager& manager);

// Empties a shadow whose changes have reached its master, if that was left undone, and answers
// whether it was. It must come between gaining write access and the first change.
bool FinishCommitToMaster(VirezuduManager& manager);

}  // namespace kestrune::engine
