// Making the set of a query, with or without a caller who watches the search.
#include <algorithm>
#include <utility>

#include "client/records/set_handle.h"

using namespace kestrune::client;
using namespace kestrune::protocol;

namespace {

// Stands between the engine's ticks and the caller's progress callback.
class QueryProgress {
 public:
  QueryProgress(SetHandle& set, QueryProgressCallback callback, void* user_value)
      : set_(set), callback_(callback), user_value_(user_value) {}

  // Answers nonzero to stop the search.
  static int16_t Tick(QueryNode*, QueryNode** replacement, void* self) {
    auto& progress = *static_cast<QueryProgress*>(self);
    bool go_on = false;
    progress.status_ = Guarded([&] { go_on = progress.Report(replacement); });
    return !go_on;
  }

  // That of a new query that could not be parsed.
  KbxStatus Status() const { return status_; }

 private:
  bool Report(QueryNode** replacement) {
    const char* new_query = nullptr;
    if (!callback_(user_value_, &set_, NextPhase(), &new_query)) return false;
    if (new_query != nullptr) {
      set_.query = BuildQueryNodeList(*set_.infobase.catalog, new_query);
      set_.record_count = 0;
      evaluated_ = 0;
      *replacement = set_.query.Head();
    }
    return true;
  }

  int NextPhase() {
    if (evaluated_ >= EvaluableCount()) return QUERY_PHASE_DONE;
    set_.record_count = set_.query.HitCount();
    const size_t before = std::exchange(evaluated_, set_.query.EvaluatedCount());
    return evaluated_ == before ? QUERY_PHASE_WORKING : QUERY_PHASE_ADVANCED;
  }

  // The node of a syntax error is never evaluated: waiting for it would never end.
  size_t EvaluableCount() const {
    return std::ranges::count_if(set_.query.Nodes(), [](const QueryNodeList::Node& node) {
      return node.wire.type != QN_END;
    });
  }

  SetHandle& set_;
  QueryProgressCallback callback_;
  void* user_value_;
  size_t evaluated_ = 0;  // At the last report.
  KbxStatus status_ = STATUS_OK;
};

void Evaluate(SetHandle& set, QueryProgressCallback callback, void* user_value) {
  QueryProgress progress(set, callback, user_value);
  const CreateSetBlock search{.nodes = set.query.Head(),
                              .callback = callback != nullptr ? QueryProgress::Tick : nullptr,
                              .user_value = &progress};
  set.engine.reset(Request(FE_CREATE_SET, set.infobase.Engine(), search).handle);
  Check(progress.Status());
  set.record_count = set.query.HitCount();
}

}  // namespace

KbxStatus Kbx_AsyncCreateQuerySet(VirezuduHandle* infobase, const char* query,
                                  QueryProgressCallback progress, void* user_value,
                                  SetHandle** set) {
  return Guarded([&] {
    infobase->events.FireEvent(EVENT_BEFORE_COMMIT);
    std::unique_ptr<SetHandle> made(new (infobase->pool) SetHandle(*infobase));
    made->query = BuildQueryNodeList(*infobase->catalog, query);
    Evaluate(*made, progress, user_value);
    made->hit_terms = BuildHitTermLists(*infobase->catalog, made->query);
    *set = made.release();
  });
}

KbxStatus Kbx_CreateQuerySet(VirezuduHandle* infobase, const char* query, SetHandle** set) {
  return Kbx_AsyncCreateQuerySet(infobase, query, nullptr, nullptr, set);
}

KbxStatus Kbx_EnumQueryMap(SetHandle* set, QueryMapCallback callback, void* user_value) {
  return Guarded([&] { set->query.EnumQueryMap(callback, user_value); });
}
