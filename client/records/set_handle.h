// A set of records. The engine holds them; the handle has their count and, for a query's set, what
// the query looked for.
#pragma once

#include "client/content/hit_terms.h"
#include "client/core/virezudu_handle.h"
#include "client/query/query_node_list.h"
#include "client/records/engine_sets.h"

struct SetHandle : kestrune::client::ListedHandle {
  explicit SetHandle(VirezuduHandle& owner, kestrune::client::EngineSet records = nullptr)
      : infobase(owner), engine(std::move(records)) {
    infobase.sets.Prepend(*this);
  }

  kestrune::protocol::EngineObjectHandle* Engine() const { return engine.get(); }

  VirezuduHandle& infobase;
  kestrune::client::EngineSet engine;
  uint32_t record_count = 0;
  kestrune::client::QueryNodeList query;
  kestrune::client::HitTermLists hit_terms;
};

namespace kestrune::client {

// The engine's side of a set that a caller passed along, which must belong to `infobase`. Null for
// a null `set`.
protocol::EngineObjectHandle* EngineSetIn(const VirezuduHandle& infobase, const SetHandle* set);

}  // namespace kestrune::client
