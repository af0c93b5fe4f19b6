// How a manager serves a request: it finds the handler in the method table, runs it, and runs it
// again once it has gained what the handler asked for.
#include "engine/manager/core/imanager.h"
#include "engine/manager/entry/method_table.h"
#include "engine/manager/shadow/shadow_requests.h"

namespace kestrune::engine {

using namespace protocol;

ResultCode VirezuduManager::DispatchMethod(MethodBlock& block) noexcept {
  const MethodEntry* method = FindMethod(block.code);
  if (!method) return NOT_SUPPORTED;
  if (top_index_ != MEMORY_LAYER) return NOT_SUPPORTED;  // Sent by the callback of a reconcile.

  for (;;) {
    const ResultCode result = ResultOf([&] { RunHandler(*method, block); });
    if (result == FE_OK) [[likely]]
      return result;

    bool again = false;
    if (const ResultCode failure = ResultOf([&] { again = PrepareRetry(result); })) return failure;
    if (!again) return result;
  }
}

void VirezuduManager::RunHandler(const MethodEntry& method, MethodBlock& block) {
  for (std::optional<FileLayer>& file : files_) {
    if (file) file->store.RefreshStamp();
  }
  if (method.kind != MethodKind::CHANGE) return method.handler(*this, block);

  RequireWriteAccess(Site{983});
  RunUnitOfWork([&] { method.handler(*this, block); });
}

// An access that the manager has already cannot be what the request lacked.
bool VirezuduManager::PrepareRetry(ResultCode result) {
  switch (result) {
    case FE_ERROR_RESTART: return true;
    case FE_ERROR_NO_WRITE_ACCESS: return !write_access_ && GainAccess(OPEN_SHARED_WRITE);
    case FE_ERROR_FILE_SHARED: return WritableFile().IsShared() && GainAccess(OPEN_WRITE);
    default: return false;
  }
}

bool VirezuduManager::GainAccess(OpenFlags sharing_mode) {
  if (!WritableTransaction().SetAccessMode(sharing_mode)) return false;
  if (IsShadow() && !write_access_) FinishCommitToMaster(*this);
  write_access_ = true;
  return true;
}

}  // namespace kestrune::engine
