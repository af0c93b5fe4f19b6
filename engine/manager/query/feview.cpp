#include "engine/manager/query/feview.h"

#include <algorithm>
#include <span>
#include <utility>

#include "engine/manager/core/imanager.h"
#include "engine/manager/hits/retry.h"
#include "engine/manager/objects/fields.h"
#include "engine/manager/query/terms.h"
#include "engine/manager/query/text_scan.h"

namespace kestrune::engine {
namespace {

using namespace protocol;

// No query comes near this; a list that does runs in a circle.
constexpr size_t MAX_NODES = 1 << 16;

size_t OperandCount(QueryNodeType type) {
  switch (type) {
    case QN_AND:
    case QN_OR:
    case QN_XOR:
    case QN_SCOPED_AND:
    case QN_SCOPED_OR:
    case QN_SCOPED_XOR: return 2;
    case QN_NOT:
    case QN_SCOPE:
    case QN_PROXIMITY:
    case QN_PHRASE: return 1;
    default: return 0;
  }
}

}  // namespace

QueryNodeType QueryEvaluation::Node::Type() const {
  return static_cast<QueryNodeType>(type_word & QUERY_NODE_TYPE_MASK);
}

QueryEvaluation::QueryEvaluation(VirezuduManager& manager, CreateSetBlock& request)
    : manager_(manager),
      request_(request),
      outer_listener_(manager.SetPageListener(request.callback ? this : nullptr)),
      outer_cancelled_(manager.Cancelled()) {
  manager_.SetCancelled(false);
}

QueryEvaluation::~QueryEvaluation() {
  if (ReplacementPending()) request_.nodes = replacement_;
  manager_.SetCancelled(outer_cancelled_);
  manager_.SetPageListener(outer_listener_);
}

std::vector<QueryEvaluation::Node> QueryEvaluation::CopyList(const QueryNode* list) {
  size_t length = 0;
  for (const QueryNode* node = list; node; node = node->next) {
    if (++length > MAX_NODES) Throw(IMPOSSIBLE_ARGUMENT);
  }
  std::vector<Node> nodes(std::max<size_t>(length, 1));
  for (size_t i = 0; i < length; ++i, list = list->next) {
    nodes[i].type_word = list->type;
    nodes[i].value = list->value;
    if (list->text) nodes[i].text.assign(list->text, list->length);
  }
  return nodes;
}

HitSet QueryEvaluation::Evaluate() {
  nodes_ = CopyList(request_.nodes);
  do {
    if (ReplacementPending()) AdoptReplacement();
    if (NodesRemain()) EvaluateNext();
    if (ReplacementPending()) continue;
    if (NodesRemain()) {
      ProgressTick();
    } else {
      Operand(0);
      if (!request_.callback) break;
      if (!stopped_) AskCaller();
    }
  } while (!stopped_);

  WriteCounts();
  return nodes_[stack_.back()].result.Rewound();
}

// A list ends before a node of type 0. One that begins with it gives the empty set.
bool QueryEvaluation::NodesRemain() const {
  return next_ == 0 || (next_ < nodes_.size() && nodes_[next_].Type() != QN_END);
}

void QueryEvaluation::EvaluateNext() {
  Node& node = nodes_[next_];
  const size_t operand_count = OperandCount(node.Type());
  if (operand_count > stack_.size()) Throw(IMPOSSIBLE_ARGUMENT);
  if (operand_count == 0) {
    node.result = LookUpOnce(node);
  } else {
    node.result = RetryWhenDisturbed([&] { return Apply(node); });
    node.hit_count = static_cast<int32_t>(node.result.Count());
  }
  PushNext();
}

// The next node, which has its result, takes the place of its operands.
void QueryEvaluation::PushNext() {
  for (size_t count = OperandCount(nodes_[next_].Type()); count > 0; --count) {
    if (!request_.callback) nodes_[stack_.back()].result = {};  // No other list will want it.
    stack_.pop_back();
  }
  stack_.push_back(next_++);
}

// The node whose result lies `depth` places below the top of the stack.
QueryEvaluation::Node& QueryEvaluation::Result(size_t depth) {
  return nodes_[stack_[stack_.size() - 1 - depth]];
}

// The same result, whose node learns its count.
const HitSet& QueryEvaluation::Operand(size_t depth) {
  Node& node = Result(depth);
  node.hit_count = static_cast<int32_t>(node.result.Count());
  return node.result;
}

// A query may name one term many times over. A lookup that was stopped is not kept: the rest of
// it may still be wanted, by a list that replaces this one.
HitSet QueryEvaluation::LookUpOnce(const Node& node) {
  auto key = std::make_tuple(node.type_word, node.value, node.text);
  if (const auto found = looked_up_.find(key); found != looked_up_.end()) return found->second;
  HitSet result = RetryWhenDisturbed([&] { return LookUp(node); });
  if (!manager_.Cancelled()) looked_up_.emplace(std::move(key), result);
  return result;
}

HitSet QueryEvaluation::LookUp(const Node& node) {
  const std::string_view first_text = node.text.c_str();
  switch (node.Type()) {
    case QN_WORD: return FindTermListHits(manager_, node.value, node.text);
    case QN_EQUAL:
    case QN_LESS:
    case QN_LESS_EQUAL:
    case QN_NOT_EQUAL:
    case QN_GREATER:
    case QN_GREATER_EQUAL: return FindFieldTermHits(manager_, node.value, first_text, node.Type());
    case QN_LEVEL: return manager_.Levels().GetLevelHits(node.value);
    case QN_FIELD_PATTERN: return FindItemsHits(manager_, first_text, ITEM_GROUP);
    case QN_FIELD: return GetItemHits(manager_, node.value);
    case QN_ALL: return GetWholeTextHits(manager_);
    case QN_TEXT: return FindTermUnitHits(manager_, node.value, first_text, QN_EQUAL);
    default: return {};
  }
}

HitSet QueryEvaluation::Apply(const Node& node) {
  const QueryNodeType type = node.Type();
  switch (type) {
    case QN_AND:
    case QN_OR:
    case QN_XOR: return CombineWithTop(type, Result(1).result, 2);
    case QN_NOT: return CombineWithTop(QN_NOT, GetWholeTextHits(manager_), 1);
    default: break;
  }
  const HitSet& top = Operand(0);
  switch (type) {
    case QN_SCOPE:
      return HitSet::RestrictToRanges(top, manager_.Levels().GetLevelRanges(node.value));
    case QN_PROXIMITY:
    case QN_PHRASE: return ScanText(node, top);
    case QN_SCOPED_AND:
    case QN_SCOPED_OR:
    case QN_SCOPED_XOR:
      return HitSet::CombineInScope(node.Type(), Operand(1), top,
                                    manager_.Levels().GetLevelRanges(node.value));
    default: return {};
  }
}

// Combines `first` with the top result, and then counts the top `operands` results. Combining reads
// the sets whole and may count them on the way. It fetches no page, so no report of progress sees
// an operand between the two.
HitSet QueryEvaluation::CombineWithTop(QueryNodeType type, const HitSet& first, size_t operands) {
  HitSet result = HitSet::Combine(type, first, Result(0).result);
  for (size_t depth = 0; depth < operands; ++depth) Operand(depth);
  return result;
}

HitSet QueryEvaluation::ScanText(const Node& node, const HitSet& operand) {
  const uint32_t distance = (node.value & UINT16_MAX) + 1;
  const size_t group_size = node.value >> PHRASE_COUNT_SHIFT;
  if (group_size > next_) Throw(IMPOSSIBLE_ARGUMENT);

  std::vector<PhraseNode> group;
  for (const Node& member : std::span(nodes_).subspan(next_ - group_size, group_size)) {
    group.push_back({member.Type(), member.value, member.text});
  }
  return TextScanMatch(manager_, operand.Rewound(), group, distance, node.Type() == QN_PHRASE);
}

void QueryEvaluation::ProgressTick() {
  if (!request_.callback || manager_.Cancelled()) return;
  const platform::Milliseconds now = platform::TickCount();
  if (last_tick_ && (now - *last_tick_).count() < request_.tick_interval) return;
  last_tick_ = now;

  AskCaller();
  // Work on a node that the new list keeps is not lost, so it goes on.
  if (!stopped_ && ReplacementPending() && SharedLength(CopyList(replacement_)) <= next_) {
    manager_.SetCancelled(true);
  }
}

void QueryEvaluation::AskCaller() {
  WriteCounts();
  manager_.SetPageListener(nullptr);  // The callback may send requests, which fetch pages too.
  stopped_ = request_.callback(request_.nodes, &replacement_, request_.user_value) != 0;
  manager_.SetPageListener(this);
  if (stopped_) manager_.SetCancelled(true);
}

void QueryEvaluation::WriteCounts() {
  if (ReplacementPending()) return;
  QueryNode* target = request_.nodes;
  for (size_t i = 0; target && i < nodes_.size(); ++i, target = target->next) {
    target->hit_count = nodes_[i].hit_count;
  }
}

size_t QueryEvaluation::SharedLength(const std::vector<Node>& other) const {
  const auto same = [](const Node& a, const Node& b) {
    return a.type_word == b.type_word && a.value == b.value && a.text == b.text;
  };
  return std::ranges::mismatch(nodes_, other, same).in1 - nodes_.begin();
}

void QueryEvaluation::AdoptReplacement() {
  std::vector<Node> nodes = CopyList(replacement_);
  const size_t kept = std::min(SharedLength(nodes), next_);
  std::move(nodes_.begin(), nodes_.begin() + kept, nodes.begin());
  nodes_ = std::move(nodes);
  request_.nodes = std::exchange(replacement_, NO_REPLACEMENT);
  manager_.SetCancelled(false);

  stack_.clear();
  next_ = 0;
  while (next_ < kept) PushNext();
}

}  // namespace kestrune::engine
