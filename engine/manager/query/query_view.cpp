/*
 * Holds the set behind a handle and carries out the changes and searches that the set requests ask
 * for. Each change builds a new HitSet from the old one and puts it in place of set_. RequiredHit
 * and FindNeighbour move the place kept inside the sets, so even a search alters the state of the
 * views.
 */
#include "engine/manager/query/query_view.h"

#include <algorithm>

#include "engine/manager/query/feview.h"

namespace kestrune::engine {

using protocol::QueryNodeType;

void QueryView::Evaluate(VirezuduManager& manager, protocol::CreateSetBlock& request) {
  set_ = QueryEvaluation(manager, request).Evaluate();
}

Tumbler QueryView::RequiredHit(uint32_t n) {
  if (!set_.Seek(n)) Throw(IMPOSSIBLE_ARGUMENT);
  return set_.Current();
}

uint32_t QueryView::CombineWithPosition(QueryNodeType op, const Tumbler& position) {
  // The index must be found before the set changes. A negative comparison means that the entry
  // reached lies before the position: with entries 2 and 5, position 9 reaches index 1 and the
  // answer is 2.
  const auto [comparison, reached] = set_.Find(position);
  set_ = HitSet::CombineWithPosition(op, set_, position);
  return comparison < 0 ? reached + 1 : reached;
}

uint32_t QueryView::InsertPosition(const Tumbler& position) {
  return CombineWithPosition(protocol::QN_OR, position);
}

uint32_t QueryView::RemovePosition(const Tumbler& position) {
  return CombineWithPosition(protocol::QN_NOT, position);
}

void QueryView::CombineWith(QueryNodeType op, const HitSet& set) {
  set_ = HitSet::Combine(op, set_, set);
}

void QueryView::CombineRange(QueryNodeType op, QueryView& other, uint32_t first, uint32_t count) {
  CombineWith(op, other.set_.Slice(first, count));
}

void QueryView::CombineBetween(QueryNodeType op, QueryView& other, const Tumbler& from,
                               const Tumbler& to) {
  CombineWith(op, HitSet::CopyBetween(other.set_, from, to));
}

HitSet::Place QueryView::MapHit(uint32_t n, QueryView& other) {
  // RequiredHit answers a copy of the position, so `other` may be this view.
  return other.set_.Find(RequiredHit(n));
}

QueryView::Neighbour QueryView::FindNeighbour(uint32_t n, QueryView& other, bool forward) {
  // Moves `set` to `position`, or else to the nearest entry beyond it. True when it holds it.
  const auto approach = [forward](HitSet& set, const Tumbler& position) {
    const int comparison = set.Locate(position);
    // Locate stops at the entry after a missing position, so going backward takes one step back.
    // Before the first entry the index turns negative, which ends the search below.
    if (!forward && comparison > 0) set.SkipBack(1);
    if ((forward && comparison < 0) || set.Index() < 0) Throw(IMPOSSIBLE_ARGUMENT);
    return comparison == 0;
  };

  // The two sets overtake each other until they meet.
  RequiredHit(n);
  while (!approach(other.set_, set_.Current()) && !approach(set_, other.set_.Current())) continue;
  return {static_cast<uint32_t>(set_.Index()), static_cast<uint32_t>(other.set_.Index())};
}

}  // namespace kestrune::engine
