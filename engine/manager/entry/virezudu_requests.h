// The requests on the infobase as a whole: its transactions, counters, title and information.
#pragma once

#include "engine/manager/core/imanager.h"

namespace kestrune::engine {

void feCommit(VirezuduManager& manager, protocol::TransactionBlock& block);
void feGetVirezuduInfo(VirezuduManager& manager, protocol::VirezuduInfoBlock& block);
void feRollback(VirezuduManager& manager, protocol::TransactionBlock& block);
void feSetTitle(VirezuduManager& manager, protocol::SetTitleBlock& block);
void feNotSupported(VirezuduManager& manager, protocol::MethodBlock& block);
void feGetVirezuduPath(VirezuduManager& manager, protocol::VirezuduPathBlock& block);
void feBeginTransaction(VirezuduManager& manager, protocol::TransactionBlock& block);
void feNextCounterValue(VirezuduManager& manager, protocol::CounterBlock& block);
void feSetCounterValue(VirezuduManager& manager, protocol::CounterBlock& block);
void feRefreshVirezudu(VirezuduManager& manager, protocol::MethodBlock& block);
void feReadAppBlock(VirezuduManager& manager, protocol::AppDataBlock& block);
void feWriteAppBlock(VirezuduManager& manager, protocol::AppDataBlock& block);
void feAdvanceCounter(VirezuduManager& manager, protocol::CounterBlock& block);
void feGetVersionStamp(VirezuduManager& manager, protocol::VersionStampBlock& block);
void feGetFormatVersion(VirezuduManager& manager, protocol::FormatVersionBlock& block);
void feGetVirezuduId(VirezuduManager& manager, protocol::VirezuduIdBlock& block);

}  // namespace kestrune::engine
