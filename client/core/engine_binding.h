// The library's one road to the engine, which is loaded at the first login and unloaded at the
// last logout. A request is a block of engine/protocol, built on the caller's stack:
//
//   const uint32_t id = Request(FE_GET_LEVEL_ID, engine, GetLevelIdBlock{.name = name}).level_id;
#pragma once

#include <memory>
#include <optional>

#include "client/core/errors.h"
#include "engine/protocol/requests.h"

namespace kestrune::client {

// Starts the engine, loading it if need be, and connects to it. Throws.
protocol::EngineSession* OpenEngineSession();

// Disconnects. If the engine refuses, it stays started and loaded.
void CloseEngineSession(protocol::EngineSession* session) noexcept;

// The gate: sends an addressed block through its target's entry function, under the library lock.
// After a failure it fetches the engine's text for GetEngineErrorText.
int16_t CallEngineMethod(protocol::MethodBlock* block) noexcept;

// The text of the last request's failure; null while the engine is not loaded.
const char* GetEngineErrorText() noexcept;

// Sends `block` and answers the engine's result. The error buffer is left alone.
template <typename Block>
int16_t Send(protocol::MethodCode code, protocol::EngineHandle* target, Block&& block) noexcept {
  return CallEngineMethod(Address(block, code, target));
}

// Sends `block` and gives it back with its results. Throws if the request fails.
template <typename Block = protocol::MethodBlock>
Block Request(protocol::MethodCode code, protocol::EngineHandle* target, Block block = {}) {
  CheckEngine(Send(code, target, block));
  return block;
}

// As Request, but gives nothing when what is asked for does not exist.
template <typename Block>
std::optional<Block> RequestIfFound(protocol::MethodCode code, protocol::EngineHandle* target,
                                    Block block) {
  const int16_t result = Send(code, target, block);
  if (ClassOfEngineError(result) == STATUS_NOT_FOUND) return std::nullopt;
  CheckEngine(result);
  return block;
}

// Owning pointers to the engine's objects. They close in silence: where closing stores something,
// use CloseOrThrow.
template <protocol::MethodCode CODE, typename Block = protocol::MethodBlock>
struct EngineCloser {
  static int16_t Close(protocol::EngineHandle* handle) { return Send(CODE, handle, Block{}); }
  void operator()(protocol::EngineHandle* handle) const { Close(handle); }
};
using EngineVirezudu =
    std::unique_ptr<protocol::EngineVirezuduHandle, EngineCloser<protocol::FE_CLOSE_VIREZUDU>>;
using EngineSet =
    std::unique_ptr<protocol::EngineObjectHandle, EngineCloser<protocol::FE_DESTROY_SET>>;
using EngineResource =
    std::unique_ptr<protocol::EngineObjectHandle, EngineCloser<protocol::FE_CLOSE_RESOURCE>>;
using EngineRecord =
    std::unique_ptr<protocol::EngineObjectHandle,
                    EngineCloser<protocol::FE_CLOSE_RECORD, protocol::CloseRecordBlock>>;

template <typename Closer>
void CloseOrThrow(std::unique_ptr<protocol::EngineObjectHandle, Closer>& object) {
  CheckEngine(Closer::Close(object.release()));
}

}  // namespace kestrune::client
