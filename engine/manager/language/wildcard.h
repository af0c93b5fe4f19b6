// The wildcard match under the engine's names. It lives with the protocol, so that the client's
// hit marks agree with it.
#pragma once

#include "engine/protocol/wildcard.h"

namespace kestrune::engine {

using protocol::MatchTermPattern;
using protocol::MatchWildcard;
using protocol::MatchWildcardFolded;
using protocol::TermHasWildcard;
using protocol::TermLiteralPrefix;
using protocol::WILDCARD_MISMATCH;

}  // namespace kestrune::engine
