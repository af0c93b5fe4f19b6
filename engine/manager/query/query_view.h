// The set of records behind a set handle.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/manager/core/handle_object.h"
#include "engine/manager/hits/hit_set.h"
#include "engine/protocol/set_requests.h"

namespace kestrune::engine {

// A view is the result of a query, changed afterwards only by its own operations. It keeps its
// place in the set, so reading neighbouring entries one after the other is cheap.
class QueryView : public HandleObject {
 public:
  // Makes the result of the request's query the view's set; see QueryEvaluation.
  void Evaluate(VirezuduManager& manager, protocol::CreateSetBlock& request);

  HitSet& Set() { return set_; }

  // The entry with the index `n`.
  std::optional<Tumbler> SeekHit(uint32_t n) { return set_.GetEntry(n); }
  bool ContainsPosition(const Tumbler& position) { return set_.Contains(position); }
  uint32_t CountBetween(const Tumbler& from, const Tumbler& to) {
    return set_.CountBetween(from, to);
  }

  // These two answer the index that the position has, or would have.
  uint32_t InsertPosition(const Tumbler& position);
  uint32_t RemovePosition(const Tumbler& position);

  // The operator is one of HitSet::Combine. `other` may be this view.
  void CombineWith(protocol::QueryNodeType op, const HitSet& set);
  void CombineRange(protocol::QueryNodeType op, QueryView& other, uint32_t first, uint32_t count);
  void CombineBetween(protocol::QueryNodeType op, QueryView& other, const Tumbler& from,
                      const Tumbler& to);
  void ReplaceSet(const HitSet& set) { set_ = set; }

  // Where entry `n` lies in `other`. Throws "impossible argument" when there is no such entry.
  HitSet::Place MapHit(uint32_t n, QueryView& other);

  // From entry `n` on, the nearest entry that `other` holds too. Throws "impossible argument" when
  // there is none.
  struct Neighbour {
    uint32_t index;
    uint32_t other_index;
  };
  Neighbour FindNeighbour(uint32_t n, QueryView& other, bool forward);

 private:
  Tumbler RequiredHit(uint32_t n);
  uint32_t CombineWithPosition(protocol::QueryNodeType op, const Tumbler& position);

  HitSet set_;
};

inline QueryView& ViewOf(protocol::EngineHandle* handle) { return ObjectOf<QueryView>(handle); }

}  // namespace kestrune::engine
