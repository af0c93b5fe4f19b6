// The gateway's build of the init chains, and the block of data that each of its threads has.
#pragma once

#include <cstddef>

#include "engine/storage/support/init_chain.h"
#include "platform/system/bytes.h"

namespace kestrune::gateway {

// Modules register on this from their static initialisers.
engine::InitChain& ProcessChain();

// On the main thread, before any other starts and after all have ended. False on a failure.
bool InitGatewayProcess();
void TermGatewayProcess();

// The first and the last thing that every other thread does.
bool InitGatewayThread();
void TermGatewayThread();

// From a static initialiser: sets bytes aside in every thread's block, and answers their offset.
size_t ReserveThreadSlots(size_t size);
// The calling thread's block. It starts out as zeros.
ByteSpan ThreadBlock();

}  // namespace kestrune::gateway
