#include "engine/manager/core/imanager.h"

#include "engine/storage/sharing/claim_table.h"

namespace kestrune::engine {

using namespace protocol;

VirezuduManager::FileLayer::FileLayer(SharedVirezudu& file, VirezuduManager& manager,
                                      bool read_only)
    : shared(file.shared_from_this()),
      store(file.File(), manager.user_name_, read_only),
      listener(manager) {
  shared->AddManager(listener);
}

VirezuduManager::FileLayer::~FileLayer() { shared->RemoveManager(listener); }

VirezuduManager::VirezuduManager(SharedVirezudu& shared, bool write_access,
                                 std::string_view user_name)
    : user_name_(user_name),
      write_access_(write_access),
      pending_(*this),
      language_(&shared.Bottom().GetLanguage()),
      dictionary_(shared.Bottom().Dictionary()),
      level_cache_(*this) {
  if (shared.IsShadow()) {
    writable_index_ = SHADOW_LAYER;
    AttachFile(BASE_LAYER, shared.Bottom(), true);
  }
  AttachFile(writable_index_, shared, !write_access);
  layers_[MEMORY_LAYER] = &pending_.Store();
  for (PageStore* store : layers_) {
    if (store) store->SetForm(shared.Bottom().File().Form());
  }
  scratch_store_.SetForm(shared.Bottom().File().Form());
  scratch_store_.BeginLevel();
  BeginTransaction();
}

VirezuduManager::~VirezuduManager() { FreeObjectHandles(); }

void VirezuduManager::Close() {
  FreeObjectHandles();
  while (Depth() > 0) AbortTransaction();
}

void VirezuduManager::AttachFile(uint16_t layer, SharedVirezudu& shared, bool read_only) {
  layers_[layer] = &files_[layer].emplace(shared, *this, read_only).store;
}

void VirezuduManager::RequireWriteAccess(Site site) const {
  if (!write_access_) Raise(Message::WRITE_ACCESS_NEEDED, site);
}

void VirezuduManager::TakeClaim(Claim& claim) {
  if (!WritableFile().IsShared()) return;
  ClaimTable table(WritableTransaction());
  table.Claim(claim);
  table.Detach();
}

void VirezuduManager::ClaimSecurityName(std::string_view name) {
  SecurityNameClaim claim(name);
  TakeClaim(claim);
}

uint32_t VirezuduManager::NextCounterValue(uint16_t counter) {
  const uint32_t value = WritableFile().NextCounterValue(counter);
  return writable_index_ == BASE_LAYER ? value : value + SHADOW_COUNTER_OFFSET;
}

void VirezuduManager::RefreshLayerCaches() {
  for (int layer = writable_index_; layer >= 0; --layer) {
    Transaction& store = files_[layer]->store;
    store.File().Refresh();
    store.RefreshStamp();
  }
}

PageListener* VirezuduManager::SetPageListener(PageListener* listener) {
  for (PageStore* store : layers_) {
    if (store) store->SetPageListener(listener);
  }
  return scratch_store_.SetPageListener(listener);
}

EngineObjectHandle* VirezuduManager::NewObjectHandle(const EngineHandle* target,
                                                     std::unique_ptr<HandleObject> object) {
  OwnedHandle handle = NewHandle(target->entry);
  handle->shared = &Shared(writable_index_);
  handle->manager = this;
  handle->object = object.release();
  object_handles_.Append(*handle);
  return handle.release();
}

void VirezuduManager::FreeObjectHandle(EngineHandle* handle) {
  delete &ObjectOfHandle(handle);
  object_handles_.Remove(*handle);
  EngineFree(handle);
}

void VirezuduManager::StoreAndFreeHandle(EngineHandle* handle, Site no_access,
                                         const std::function<void()>& store) {
  RequireWriteAccess(no_access);  // A commit since the open has given it up.
  const ResultCode result = ResultOf([&] { RunUnitOfWork(store); });
  if (result != RESTART_REQUEST) FreeObjectHandle(handle);
  if (result != FE_OK) Throw(result);
}

void VirezuduManager::FreeObjectHandles() {
  while (object_handles_.newest) FreeObjectHandle(object_handles_.newest);
}

}  // namespace kestrune::engine
