// The connection core of the infobase manager: one user's view of one infobase. It keeps the layer
// stack, the transactions and the commit flush, and dispatches each request to the handler that the
// method table names. Each group of requests is a module of its own, of free functions over the
// manager; docs/architecture.md lists them. A handler may be run again from its start, so it reads
// its inputs from the block and writes only its results there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/manager/core/handle_object.h"
#include "engine/manager/core/handles.h"
#include "engine/manager/core/layer_stack.h"
#include "engine/manager/core/level_cache.h"
#include "engine/manager/core/pending_index.h"
#include "engine/manager/core/request_texts.h"
#include "engine/manager/core/shared_virezudu.h"
#include "engine/protocol/requests.h"
#include "engine/storage/pages/versioned_page_store.h"
#include "engine/storage/sharing/claims.h"
#include "engine/storage/sharing/transaction.h"

namespace kestrune::engine {

struct MethodEntry;

class VirezuduManager : public EngineObject, public LayerStack, private ChangeListener {
 public:
  VirezuduManager(SharedVirezudu& shared, bool write_access, std::string_view user_name);
  VirezuduManager(const VirezuduManager&) = delete;
  ~VirezuduManager() override;

  // Ends every level without a commit. Unlike the destructor, it reports a failure.
  void Close();

  // Serves a request, gaining access and running it again as needed: entry/manager_dispatch.cpp.
  ResultCode DispatchMethod(protocol::MethodBlock& block) noexcept;

  const Language& GetLanguage() const { return *language_; }
  const WordDictionary& Dictionary() const { return *dictionary_; }
  const TextModel& GetTextModel() const { return dictionary_->Model(); }

  bool IsShadow() const { return layers_[SHADOW_LAYER] != nullptr; }

  // The format of the bottom file, by which every layer stores its entries.
  uint16_t FormatNumber() const { return Shared(BASE_LAYER).File().Format(); }
  SharedVirezudu& Shared(uint16_t layer) const { return *files_[layer]->shared; }
  SharedVirezuduFile& WritableFile() const { return Shared(writable_index_).File(); }
  Transaction& WritableTransaction() const { return static_cast<Transaction&>(WritableStore()); }
  Transaction& FileTransaction(uint16_t layer) { return files_[layer]->store; }

  // Working pages that no commit or rollback touches.
  PageStore& ScratchStore() { return scratch_store_; }

  // Moves whenever cached views of the layers may have become stale: on a rollback, on a failed
  // unit of work, on another connection's commit, and when a handler says so.
  uint32_t ChangeCount() const { return change_count_; }
  void NoteChange() override { ++change_count_; }

  // Long scans stop, with what they have, once a query's callback has asked for it.
  bool Cancelled() const { return cancelled_; }
  void SetCancelled(bool cancelled) { cancelled_ = cancelled; }

  // Without write access, raises the error on which the dispatcher gains it and runs the handler
  // again.
  void RequireWriteAccess(Site site) const;

  // Runs `work`; if it throws, its changes to the top layer and its claims are undone. The
  // dispatcher does this for the requests that only change the infobase. Needs write access.
  template <typename Work>
  void RunUnitOfWork(Work&& work) {
    UnitOfWork unit(*this);
    work();
    unit.Commit();
  }

  // Raises "claimed by other". Does nothing on a file that is not shared.
  void TakeClaim(Claim& claim);
  void ClaimSecurityName(std::string_view name);

  // In a shadow the values lie far above those of its master.
  uint32_t NextCounterValue(uint16_t counter);

  // Makes the commits of other connections visible.
  void RefreshLayerCaches();

  // Has every store tell `listener` of each page access. Answers the previous listener.
  PageListener* SetPageListener(PageListener* listener);

  // A handle for `object`, made from the request's `target`; the manager owns both.
  protocol::EngineObjectHandle* NewObjectHandle(const protocol::EngineHandle* target,
                                                std::unique_ptr<HandleObject> object);
  void FreeObjectHandle(protocol::EngineHandle* handle);

  // Closes a writer's handle, running `store` as a unit of work first. After a failure too the
  // handle is gone, unless the request is about to run again.
  void StoreAndFreeHandle(protocol::EngineHandle* handle, Site no_access,
                          const std::function<void()>& store);

  // ---- Transactions. Between requests the depth is at least 1. ----

  uint16_t Depth() const { return static_cast<uint16_t>(titles_at_begin_.size()); }
  uint16_t BeginTransaction();
  void EndTransaction();
  void AbortTransaction();
  // Ends the innermost level; the outermost carries the top layer into the writable one.
  uint16_t Commit();
  uint16_t Rollback();

  // Carries the top layer into the writable one with a commit of its store; `before_commit` may add
  // to that commit.
  void FlushTopLayer(const std::function<void()>& before_commit = {});

  // Writes the entries of the top layer into the writable one, class by class.
  void FlushEntries();

  // An idle manager holds none of the file's connections; it gains write access again when it needs
  // it.
  void GiveUpWriteAccess();

  // ---- The helpers that keep state of their own ----

  // The hits of the entry with this key, over all layers. For any class with hit lists.
  template <typename Entry>
  HitSet ReadEntryHits(Entry key) {
    return pending_.ReadHits(key);
  }

  PendingIndex& Pending() { return pending_; }

  // The levels by depth, and the outline that they make, as the layers show them now.
  LevelCache& Levels() { return level_cache_; }

  // ---- The connection ----

  // The title that the outermost commit stores with its changes; none while it is unchanged.
  const std::optional<std::string>& PendingTitle() const { return pending_title_; }
  void SetPendingTitle(std::string_view title) { pending_title_ = title; }

  // The user that the connection stands for: the one who last logged in.
  const std::string& UserName() const { return user_name_; }
  void SetUserName(std::string name) { user_name_ = std::move(name); }

  bool HasWriteAccess() const { return write_access_; }

 private:
  class UnitOfWork {
   public:
    explicit UnitOfWork(VirezuduManager& manager);
    UnitOfWork(const UnitOfWork&) = delete;
    ~UnitOfWork();

    void Commit();

   private:
    VirezuduManager& manager_;
    LevelGuard file_level_;
    LevelGuard top_level_;
    bool committed_ = false;
  };

  struct FileLayer {
    FileLayer(SharedVirezudu& file, VirezuduManager& manager, bool read_only);
    ~FileLayer();

    SharedVirezudu::Pointer shared;
    Transaction store;
    ChangeListener& listener;
  };

  // Leaves room in the stores' 16-bit depths for the units of work.
  static constexpr uint16_t MAX_DEPTH = INT16_MAX;

  void AttachFile(uint16_t layer, SharedVirezudu& shared, bool read_only);
  void RunHandler(const MethodEntry& method, protocol::MethodBlock& block);
  bool PrepareRetry(ResultCode result);
  bool GainAccess(OpenFlags sharing_mode);
  void FreeObjectHandles();
  void StoreTitle(const std::string& title);  // With the commit that is under way.

  std::string user_name_;
  bool write_access_;
  std::optional<std::string> pending_title_;                 // Stored by the outermost commit.
  std::vector<std::optional<std::string>> titles_at_begin_;  // One for each open level.
  uint32_t change_count_ = 1;
  bool cancelled_ = false;

  std::array<std::optional<FileLayer>, MEMORY_LAYER> files_;  // By layer.
  PendingIndex pending_;                                      // With the top layer.
  VersionedPageStore scratch_store_;

  // The bottom layer's. A lookup database has no dictionary.
  const Language* language_ = nullptr;
  const WordDictionary* dictionary_ = nullptr;

  HandleList object_handles_;

  LevelCache level_cache_;
};

}  // namespace kestrune::engine
