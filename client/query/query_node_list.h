// A parsed query, in the form that the engine evaluates.
#pragma once

#include <kbx.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/catalog.h"
#include "engine/protocol/query_node.h"

namespace kestrune::client {

// Owns the nodes, in postfix order. Moving the list leaves them where they are.
class QueryNodeList {
 public:
  struct Node {
    protocol::QueryNode wire;  // What the engine reads, and where it leaves the hit count.
    std::string text;          // Behind wire.text.
    std::string label;         // How the query map shows the node.
  };

  QueryNodeList() = default;
  explicit QueryNodeList(std::vector<Node> nodes);  // Links them.
  QueryNodeList(QueryNodeList&&) = default;
  QueryNodeList& operator=(QueryNodeList&&) = default;

  // The list to hand to the engine; null for an empty query.
  protocol::QueryNode* Head() { return nodes_.empty() ? nullptr : &nodes_.front().wire; }
  const std::vector<Node>& Nodes() const { return nodes_; }

  // How many nodes, from the first on, have their hit count.
  size_t EvaluatedCount() const;

  // The hit count of the whole query; 0 unless every node has been evaluated.
  uint32_t HitCount() const;

  // Reports every node until the callback answers 0.
  void EnumQueryMap(QueryMapCallback callback, void* user_value) const;

 private:
  std::vector<Node> nodes_;
};

// A syntax error is no failure: it ends the list with a node of type QN_END, whose text tells the
// user what is wrong.
QueryNodeList BuildQueryNodeList(Catalog& catalog, std::string_view query);

}  // namespace kestrune::client
