// Reading the data of a record or a resource, which another user may replace meanwhile.
#pragma once

#include <memory_resource>
#include <vector>

#include "client/core/engine_binding.h"

namespace kestrune::client {

using StreamData = std::pmr::vector<uint8_t>;

// Appends what is left of `stream` to `data`, up to a size of `limit`. `read` is FE_READ_RECORD or
// FE_READ_RESOURCE. Answers the engine's result.
int16_t ReadRestOfStream(protocol::MethodCode read, protocol::EngineObjectHandle* stream,
                         size_t limit, StreamData& data);

// Fills `data` from the stream that `open` returns. When the data changes under it, it starts over
// with a new stream; not for ever, since damage can look like a change.
template <typename Open>
void ReadStream(protocol::MethodCode read, Open open, StreamData& data, size_t limit = SIZE_MAX) {
  constexpr int MAX_ATTEMPTS = 100;
  for (int attempt = 1;; ++attempt) {
    data.clear();
    const auto stream = open();
    const int16_t result = ReadRestOfStream(read, stream.get(), limit, data);
    if (result != protocol::FE_ERROR_CHANGED || attempt == MAX_ATTEMPTS) return CheckEngine(result);
  }
}

}  // namespace kestrune::client
