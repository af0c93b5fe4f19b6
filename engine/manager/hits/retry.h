#pragma once

#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {

// Gives what `read` gives, and runs it again when another connection's commit got in its way. The
// attempts are counted, since a damaged page can look newly written for ever.
template <typename Read>
auto RetryWhenDisturbed(Read&& read) {
  constexpr int MAX_ATTEMPTS = 100;
  for (int attempt = 1;; ++attempt) {
    try {
      return read();
    } catch (const EngineError& error) {
      const bool disturbed = error.Code() == RESTART_REQUEST || error.Code() == BLOCK_CHAIN_CHANGED;
      if (!disturbed || attempt == MAX_ATTEMPTS) throw;
    }
  }
}

}  // namespace kestrune::engine
