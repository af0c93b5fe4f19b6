// One open infobase file in this process, with what never changes in it: its language and its word
// dictionary. A shadow has neither, and holds its master instead.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/manager/language/language.h"
#include "engine/manager/language/word_dictionary.h"
#include "engine/protocol/server_requests.h"
#include "engine/protocol/virezudu_requests.h"
#include "engine/storage/sharing/shared_virezudu_file.h"

namespace kestrune::engine {

class SharedVirezudu : public EngineObject {};

}  // namespace kestrune::engine
