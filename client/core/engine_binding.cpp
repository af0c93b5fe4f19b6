#include "client/core/engine_binding.h"

#include <mutex>
#include <type_traits>
#include <utility>

#include "platform/system/module.h"

namespace kestrune::client {

using namespace protocol;
namespace {

constexpr char ENGINE_LIBRARY[] = "kbxsrv.dll";
constexpr char ENGINE_ENTRY[] = "feMethod";

struct LoadedEngine {
  platform::Module module;
  EntryFunction entry;
  int logins = 0;
  const char* error_text = "";
  std::recursive_mutex lock = {};  // The engine's callbacks may send requests of their own.
};

// Not a smart pointer: a program may still log out while its statics are being destroyed.
LoadedEngine* engine = nullptr;

int16_t LoadEngine() {
  if (engine == nullptr) {
    std::optional<platform::Module> module = platform::Module::Load(ENGINE_LIBRARY);
    if (!module) return FE_ERROR_NO_ENGINE;
    const auto entry = module->Function<std::remove_pointer_t<EntryFunction>>(ENGINE_ENTRY);
    if (entry == nullptr) return FE_ERROR_NO_ENGINE;
    engine = new LoadedEngine{std::move(*module), entry};
  }
  ++engine->logins;
  return FE_OK;
}

void UnloadEngine() {
  if (--engine->logins == 0) delete std::exchange(engine, nullptr);
}

int16_t CallEntry(EntryFunction entry, MethodBlock* block) {
  const std::lock_guard hold(engine->lock);
  engine->error_text = "";
  const int16_t result = entry(block);
  if (result != FE_OK) {
    LastErrorBlock last_error;
    entry(Address(last_error, FE_GET_LAST_ERROR, block->target));
    engine->error_text = last_error.text;
  }
  return result;
}

// For the requests that have no target.
template <typename Block>
int16_t SendToEngine(MethodCode code, Block&& block) {
  return CallEntry(engine->entry, Address(block, code, nullptr));
}

}  // namespace

EngineSession* OpenEngineSession() {
  CheckEngine(LoadEngine());
  const CallOnUnwind unload(UnloadEngine);
  CheckEngine(SendToEngine(FE_START_ENGINE, MethodBlock{}));
  const CallOnUnwind stop([] { SendToEngine(FE_STOP_ENGINE, MethodBlock{}); });

  OpenSessionBlock open{.server_name = LOCAL_SERVER_NAME, .entry = engine->entry};
  CheckEngine(SendToEngine(FE_OPEN_SESSION, open));
  return static_cast<EngineSession*>(open.header.target);
}

void CloseEngineSession(EngineSession* session) noexcept {
  if (Send(FE_CLOSE_SESSION, session, MethodBlock{}) != FE_OK) return;
  if (SendToEngine(FE_STOP_ENGINE, MethodBlock{}) == FE_OK) UnloadEngine();
}

int16_t CallEngineMethod(MethodBlock* block) noexcept {
  return CallEntry(block->target->entry, block);
}

const char* GetEngineErrorText() noexcept {
  return engine != nullptr ? engine->error_text : nullptr;
}

}  // namespace kestrune::client
