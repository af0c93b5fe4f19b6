// Joins a content writer to the engine's stream of a record or a VMX item.
#pragma once

#include "client/content/content_encoder.h"
#include "client/core/engine_binding.h"

namespace kestrune::client {

// `write` is FE_WRITE_RECORD or FE_WRITE_RESOURCE. `stream` must stay open while it writes.
inline ContentWriterState OpenContentWriter(Catalog& catalog, protocol::MethodCode write,
                                            protocol::EngineObjectHandle* stream) {
  static_assert(ContentWriterState::BUFFER_SIZE <= UINT16_MAX);
  return ContentWriterState(catalog, [write, stream](ByteView piece) {
    Request(
        write, stream,
        protocol::WriteBlock{.data = piece.data(), .count = static_cast<uint16_t>(piece.size())});
  });
}

// Sends what is left and closes the stream, at which the engine stores it. Groups that are still
// open stay so.
template <typename Stream>
void CloseContentWriter(ContentWriterState& writer, Stream& stream) {
  writer.Flush();
  CloseOrThrow(stream);
}

}  // namespace kestrune::client
