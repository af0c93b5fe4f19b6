/*
 * Collects a stream's remaining bytes piece by piece, up to a limit or the first failure.
 */
#include "client/core/stream_reader.h"

#include <algorithm>

namespace kestrune::client {

using namespace protocol;

int16_t ReadRestOfStream(MethodCode read, EngineObjectHandle* stream, size_t limit,
                         StreamData& data) {
  uint8_t piece[4096];  // Most records come in one request.
  while (data.size() < limit) {
    // The piece's size also keeps the count within 16 bits.
    const auto wanted = static_cast<uint16_t>(std::min(sizeof piece, limit - data.size()));
    ReadBlock block{.buffer = piece, .count = wanted};
    // Bytes read so far stay in `data`; ReadStream clears them before another attempt.
    if (const int16_t result = Send(read, stream, block); result != FE_OK) return result;
    data.insert(data.end(), piece, piece + block.count);
    if (block.count < wanted) break;
  }
  return FE_OK;
}

}  // namespace kestrune::client
