// feview: the evaluation of a query's node list, with its progress reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/manager/hits/hit_set.h"
#include "engine/protocol/set_requests.h"
#include "platform/system/clock.h"

namespace kestrune::engine {

class VirezuduManager;

// One run of FE_CREATE_SET. The nodes are evaluated in postfix order. Between them, and whenever
// one of them fetches a page, the request's callback may see the counts so far, stop the search or
// hand in another list; the nodes with which both lists begin then keep their results.
//
// With a callback the evaluation ends only when the callback says so: once the list is done it is
// asked again and again, since the user may go on typing.
class QueryEvaluation : private PageListener {
 public:
  QueryEvaluation(VirezuduManager& manager, protocol::CreateSetBlock& request);
  QueryEvaluation(const QueryEvaluation&) = delete;
  ~QueryEvaluation();

  // The result of the last node that was reached. However it ends, the request then names the
  // list that was handed in last. Throws "impossible argument" for a malformed list.
  HitSet Evaluate();

 private:
  // A copy of one of the caller's nodes, which may be freed once they are replaced.
  struct Node {
    uint16_t type_word = protocol::QN_END;
    uint32_t value = 0;
    std::string text = {};
    int32_t hit_count = protocol::NOT_EVALUATED;
    HitSet result = {};

    protocol::QueryNodeType Type() const;
  };

  static std::vector<Node> CopyList(const protocol::QueryNode* list);

  bool NodesRemain() const;
  void EvaluateNext();
  void PushNext();
  HitSet LookUpOnce(const Node& node);
  HitSet LookUp(const Node& node);
  HitSet Apply(const Node& node);
  HitSet CombineWithTop(protocol::QueryNodeType type, const HitSet& first, size_t operands);
  HitSet ScanText(const Node& node, const HitSet& operand);
  Node& Result(size_t depth);
  const HitSet& Operand(size_t depth);

  void OnPageAccess() override { ProgressTick(); }
  void ProgressTick();
  void AskCaller();
  void WriteCounts();

  bool ReplacementPending() const { return replacement_ != protocol::NO_REPLACEMENT; }
  size_t SharedLength(const std::vector<Node>& other) const;
  void AdoptReplacement();

  VirezuduManager& manager_;
  protocol::CreateSetBlock& request_;

  // A callback may send a query of its own, which must leave these as it found them.
  PageListener* const outer_listener_;
  const bool outer_cancelled_;

  std::vector<Node> nodes_;
  size_t next_ = 0;            // The node that is being evaluated, or will be.
  std::vector<size_t> stack_;  // The nodes whose results no operator has taken yet.
  // Of each operand, by its type word, value and text.
  std::map<std::tuple<uint16_t, uint32_t, std::string>, HitSet> looked_up_;

  protocol::QueryNode* replacement_ = protocol::NO_REPLACEMENT;
  bool stopped_ = false;  // The manager's cancel flag also ends a lookup that was replaced.
  std::optional<platform::Milliseconds> last_tick_;
};

}  // namespace kestrune::engine
