/*
 * Takes a caller's request block to the function that serves it and turns failures into a result
 * code. ServeRequest checks the block and then goes by the range of its method code: the lowest
 * codes go to feDispatchLocalMethod, the next to feDispatchServerMethod, and the rest to the
 * manager behind the target handle. Both dispatchers cast the block to the type that its code
 * implies, so each case and its block type must stay in step. Their handlers report errors by
 * throwing, and ResultOf in ServeRequest catches that.
 */
#include "engine/manager/entry/dispatch.h"

#include "engine/manager/core/handles.h"
#include "engine/manager/core/imanager.h"
#include "engine/manager/entry/engine_lifetime.h"
#include "engine/manager/entry/lookup.h"
#include "engine/manager/entry/server.h"
#include "platform/system/file.h"

namespace kestrune::engine {
namespace {

using namespace protocol;

constexpr uint16_t ENGINE_MAJOR_VERSION = 1;
constexpr uint16_t ENGINE_MINOR_VERSION = 0;

void feEnumServers(const EnumServersBlock& block) {
  if (block.callback) block.callback(LOCAL_SERVER_NAME, LOCAL_SERVER_TYPE, block.user_value);
}

void feOpenSession(OpenSessionBlock& block) {
  // Owned here until it is released into the block; from then on the caller holds it, and
  // feCloseSession ends it.
  OwnedHandle session = NewHandle(block.entry);
  block.header.target = session.release();
}

void feCloseSession(const MethodBlock& block) {
  // A handle that has a manager is refused here just as a null one is, so this never takes a
  // manager down with its handle.
  if (!block.target || FullHandle(block.target).manager) Throw(IMPOSSIBLE_ARGUMENT);
  const OwnedHandle session(&FullHandle(block.target));
}

void feGetEngineVersion(EngineVersionBlock& block) {
  block.major = ENGINE_MAJOR_VERSION;
  block.minor = ENGINE_MINOR_VERSION;
}

void feGetLastError(LastErrorBlock& block) {
  // With a buffer, the caller gets a copy, cut to fit. Without one, it gets a pointer to the
  // engine's own text, which it must neither change nor free.
  if (block.text) return CopyText(LastErrorText(), block.text, LAST_ERROR_SIZE);
  block.text = const_cast<char*>(LastErrorText().data());
}

void feDispatchLocalMethod(MethodBlock& block) {
  switch (block.code) {
    case FE_ENUM_SERVERS: return feEnumServers(BlockOf<EnumServersBlock>(block));
    case FE_OPEN_SESSION: return feOpenSession(BlockOf<OpenSessionBlock>(block));
    case FE_CLOSE_SESSION: return feCloseSession(block);
    case FE_START_ENGINE: return feStartEngine();
    case FE_STOP_ENGINE: return feStopEngine();
    case FE_GET_ENGINE_VERSION: return feGetEngineVersion(BlockOf<EngineVersionBlock>(block));
  }
}

void OpenExistingFile(OpenVirezuduBlock& block) {
  // Checked here and not in feOpenVirezudu, because that also serves the create and shadow codes,
  // for which the file need not exist yet.
  if (!platform::FileExists(std::string(TextArgument(block.path)))) {
    RaiseEngineError(Message::INFOBASE_NOT_FOUND);
  }
  feOpenVirezudu(block);
}

void feDispatchServerMethod(MethodBlock& block) {
  switch (block.code) {
    case FE_GET_LAST_ERROR: return feGetLastError(BlockOf<LastErrorBlock>(block));
    case FE_CLOSE_VIREZUDU: return feCloseVirezudu(block);
    case FE_OPEN_VIREZUDU: return OpenExistingFile(BlockOf<OpenVirezuduBlock>(block));
    case FE_CREATE_VIREZUDU:
    case FE_SHADOW_VIREZUDU: return feOpenVirezudu(BlockOf<OpenVirezuduBlock>(block));
    case FE_LOOKUP_UIL_BY_ID: return feLookupUilById(BlockOf<LookupByIdBlock>(block));
    case FE_LOOKUP_UIL_BY_TITLE: return feLookupUilByTitle(BlockOf<LookupByTitleBlock>(block));
    case FE_REMOVE_LOOKUP_ENTRY: return feRemoveLookupEntry(BlockOf<RemoveLookupEntryBlock>(block));
    case FE_GET_LOOKUP_ENTRY: return feGetLookupEntry(BlockOf<GetLookupEntryBlock>(block));
    case FE_ENUM_LOOKUP_ENTRIES: return feEnumLookupEntries(BlockOf<EnumLookupEntriesBlock>(block));
    case FE_PUT_LOOKUP_ENTRY: return fePutLookupEntry(BlockOf<PutLookupEntryBlock>(block));
    case FE_REGISTER_VIREZUDU_LOCATION:
      return feRegisterVirezuduLocation(BlockOf<OpenVirezuduBlock>(block));
    case FE_GET_SERVER_INFO: return feGetServerInfo(BlockOf<ServerInfoBlock>(block));
  }
}

}  // namespace

int16_t ServeRequest(MethodBlock* block) noexcept {
  if (!block) return IMPOSSIBLE_ARGUMENT;
  if (block->version != FE_INTERFACE_VERSION) {
    return FormatEngineError(Message::WRONG_INTERFACE_VERSION);
  }
  // Cleared before dispatch, so that a status from an earlier use of the block is not taken for
  // this one's. A block refused above keeps its old status.
  block->status = 0;
  if (block->code < FIRST_SERVER_CODE) return ResultOf([&] { feDispatchLocalMethod(*block); });
  if (block->code < FIRST_VIREZUDU_CODE) return ResultOf([&] { feDispatchServerMethod(*block); });

  // Runs outside ResultOf, so DispatchMethod must turn its own failures into codes: an exception
  // that got this far would end the process, as this function is noexcept.
  VirezuduManager* manager = block->target ? FullHandle(block->target).manager : nullptr;
  return manager ? manager->DispatchMethod(*block) : IMPOSSIBLE_ARGUMENT;
}

}  // namespace kestrune::engine
