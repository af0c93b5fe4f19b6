// server: the requests that open and close infobases. What a process leaves open is closed, newest
// first, when it stops the engine or ends.
#pragma once

#include "engine/protocol/server_requests.h"

namespace kestrune::engine {

// Creates, opens or shadows an infobase as the block's flags say, and logs its user in.
void feOpenVirezudu(protocol::OpenVirezuduBlock& block);

// Drops what was not committed, and closes the object handles that were made from this one.
void feCloseVirezudu(const protocol::MethodBlock& block);

void feGetServerInfo(const protocol::ServerInfoBlock& block);

}  // namespace kestrune::engine
