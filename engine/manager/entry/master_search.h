// A shadow knows its master's identity but not its path: the lookup databases supply that.
#pragma once

#include "engine/manager/core/shared_virezudu.h"

namespace kestrune::engine {

// Opens the master of `shadow`, which `request` is opening, and sets the request's status if the
// master has moved on. Raises "master not found", or "master too old" when all that was found is
// an earlier state of it.
SharedVirezudu::Pointer FindMaster(SharedVirezuduFile& shadow,
                                   protocol::OpenVirezuduBlock& request);

}  // namespace kestrune::engine
