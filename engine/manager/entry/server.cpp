#include "engine/manager/entry/server.h"

#include "engine/manager/core/handles.h"
#include "engine/manager/core/imanager.h"
#include "engine/manager/entry/lookup.h"
#include "engine/manager/shadow/shadow_requests.h"
#include "engine/storage/support/engine_init.h"
#include "platform/system/file.h"

namespace kestrune::engine {
namespace {

using namespace protocol;

constexpr uint16_t SERVER_MAJOR_VERSION = 3;
constexpr uint16_t SERVER_MINOR_VERSION = 17;

const ProcessSlot<HandleList> open_handles;

void CloseHandle(EngineHandle& target) {
  const OwnedHandle handle(&FullHandle(&target));
  HandleList handles = open_handles.Get();
  handles.Remove(*handle);
  open_handles.Set(handles);

  SharedVirezudu::DeleteManager(std::unique_ptr<VirezuduManager>(handle->manager));
}

void CloseAllHandles() {
  while (EngineHandle* newest = open_handles.Get().newest) ResultOf([&] { CloseHandle(*newest); });
}

InitNode server_node;
[[maybe_unused]] const InitNode& registered =
    RegisterInitNode(server_node, per_process_chain, nullptr, CloseAllHandles, InitOrder::EARLY);

// Without a Shadow account an infobase allows no shadows.
void RequireShadowAccount(VirezuduManager& master) {
  const std::string name(master.GetTextModel().ShadowName());
  GetRightsBlock rights{.name = name.c_str(), .kind = ACCOUNT_USER};
  if (master.DispatchMethod(*Address(rights, FE_GET_RIGHTS, nullptr)) != FE_OK ||
      master.IsShadow()) {
    Raise(Message::ACCOUNT_REFUSED, Site{350});
  }
}

// The request is aimed at the open master, or else gives its path.
SharedVirezudu::Pointer MasterOfNewShadow(const OpenVirezuduBlock& block) {
  const EngineVirezuduHandle& target = FullHandle(block.header.target);
  if (target.manager) {
    RequireShadowAccount(*target.manager);
    return target.shared->shared_from_this();
  }
  const SharedVirezudu::Pointer master = SharedVirezudu::OpenAsMaster(block, block.master_path);
  RequireShadowAccount(*master->NewManager(false, ENGINE_USER_NAME));
  ResultOf([&] { RegisterLocation(*master); });  // The shadow will have to find it again.
  return master;
}

SharedVirezudu::Pointer OpenSharedVirezudu(OpenVirezuduBlock& block) {
  if (!block.create) return SharedVirezudu::Open(block, {FileKind::INFOBASE, FileKind::SHADOW});

  const std::string_view title = TextArgument(block.master_path);
  if (!block.shadow) return SharedVirezudu::Create(block, FileKind::INFOBASE, title);

  SharedVirezudu::Pointer master = MasterOfNewShadow(block);
  if (platform::IsSameFile(std::string(TextArgument(block.path)), master->File().GetName())) {
    Raise(Message::CANNOT_CREATE_FILE, Site{1399});
  }
  return SharedVirezudu::Create(block, FileKind::SHADOW, title, std::move(master));
}

// A login that fails for another reason than the account, such as a damaged page of the accounts,
// passes that reason on: it is no wrong password.
void LogIn(VirezuduManager& manager, const OpenVirezuduBlock& block) {
  PasswordBlock login{.user_name = block.user_name, .password = block.password};
  const ResultCode result = manager.DispatchMethod(*Address(login, FE_LOG_IN, nullptr));
  if (result == FE_OK) return;
  if (result == CodeOf(Message::LOGIN_FAILED)) Raise(Message::LOGIN_FAILED, Site{371});
  Throw(result);
}

}  // namespace

void feOpenVirezudu(OpenVirezuduBlock& block) {
  OwnedHandle handle = NewHandle(Required(block.header.target).entry);
  block.sharing_mode = OPEN_SHARED_WRITE;
  block.scramble_mode = block.scramble_mode == 1;
  const std::string_view user_name = TextArgument(block.user_name);
  if (user_name.empty() || user_name.size() >= ACCOUNT_NAME_SIZE)
    Raise(Message::LOGIN_FAILED, Site{371});

  const SharedVirezudu::Pointer shared = OpenSharedVirezudu(block);
  auto manager = shared->NewManager(shared->File().IsWritable(), user_name);
  LogIn(*manager, block);
  if (shared->IsShadow() && shared->File().IsWritable() && FinishCommitToMaster(*manager) &&
      !IsReconcileNeeded(*manager)) {
    block.header.status = 0;  // What the master had gained was this shadow's own commit.
  }

  HandleList handles = open_handles.Get();
  handles.Append(*handle);
  open_handles.Set(handles);
  handle->shared = shared.get();
  handle->manager = manager.release();
  block.handle = handle.release();

  // The lookup databases are a convenience: the infobase is open whether or not they take it.
  if (!shared->IsShadow()) ResultOf([&] { feRegisterVirezuduLocation(block); });
}

void feCloseVirezudu(const MethodBlock& block) {
  EngineObjectHandle& handle = FullHandle(&Required(block.target));
  if (!handle.manager || handle.object) Throw(IMPOSSIBLE_ARGUMENT);
  CloseHandle(handle);
}

void feGetServerInfo(const ServerInfoBlock& block) {
  ServerInfo& info = Required(block.info);
  CopyText(LOCAL_SERVER_NAME, info.name);
  info.type = LOCAL_SERVER_TYPE;
  info.major_version = SERVER_MAJOR_VERSION;
  info.minor_version = SERVER_MINOR_VERSION;
  info.engine_memory = static_cast<uint32_t>(std::min<size_t>(GetHeapSystemBytes(), UINT32_MAX));
  info.reserved = 0;
}

}  // namespace kestrune::engine
