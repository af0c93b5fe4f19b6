// Tells what is being typed at a place in a query.
#pragma once

#include <kbx.h>

#include <cstddef>
#include <string_view>

#include "client/core/catalog.h"

namespace kestrune::client {

// A syntax error before the cursor answers for its own place. The answer points into `query`.
QueryPromptInfo ParseQueryInfo(Catalog& catalog, std::string_view query, size_t cursor);

}  // namespace kestrune::client
