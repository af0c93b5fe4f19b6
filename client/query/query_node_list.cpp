/*
 * Turns a query into the linked list of nodes that the engine evaluates, and reads the hit counts
 * back from it. The parser calls a NodeBuilder for each node in postfix order, and the builder
 * adds the term's text and a label for the query map. Only when the list is complete does
 * QueryNodeList set the pointers between nodes and to their texts, because the vector may move its
 * elements while it grows. A syntax error becomes an ordinary last node that carries the message.
 */
#include "client/query/query_node_list.h"

#include <algorithm>

#include "client/core/errors.h"
#include "client/core/string_table.h"
#include "client/query/query_literals.h"
#include "client/query/query_parser.h"
#include "engine/protocol/wildcard.h"

namespace kestrune::client {

using namespace protocol;
namespace {

using Node = QueryNodeList::Node;

// The operator of a node as the query map shows it.
std::string Symbol(QueryNodeType type, uint32_t value) {
  // In phrase and proximity nodes the low 16 bits hold the distance, and the count of nodes stands
  // above them.
  const auto distance = static_cast<uint16_t>(value);
  switch (type) {
    case QN_AND:
    case QN_SCOPED_AND: return "&";
    case QN_OR:
    case QN_SCOPED_OR: return "|";
    case QN_XOR:
    case QN_SCOPED_XOR: return "~";
    case QN_NOT: return "^";
    case QN_PROXIMITY: return '@' + std::to_string(distance);
    case QN_PHRASE: return distance == 0 ? "\"" : '/' + std::to_string(distance);
    case QN_EQUAL: return "=";
    case QN_LESS: return "<";
    case QN_LESS_EQUAL: return "<=";
    case QN_NOT_EQUAL: return "<>";
    case QN_GREATER: return ">";
    case QN_GREATER_EQUAL: return ">=";
    default: return "";
  }
}

std::string Bracketed(std::string_view text) { return '[' + std::string(text) + ']'; }

// A name or heading runs on to the next symbol, so the blanks before that symbol are part of its
// token.
std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && QueryClassOf(text.back()) == QUERY_BLANK) text.remove_suffix(1);
  return text;
}

class NodeBuilder final : public QueryListener {
 public:
  explicit NodeBuilder(Catalog& catalog) : catalog_(catalog) { nodes_.reserve(USUAL_NODES); }

  void OnNode(const QueryParseState& state, QueryNodeType type, uint32_t value) override {
    // The label starts as the operator's symbol, which the cases below complete or replace.
    Node node{{.type = type, .value = value}, "", Symbol(type, value)};
    const ScopeState& scope = state.scope;
    switch (type) {
      case QN_END: node.label = node.text = ErrorText(state); break;
      case QN_SCOPED_AND:
      case QN_SCOPED_OR:
      case QN_SCOPED_XOR:
      case QN_SCOPE:
      // Uses the units' name, which follows the headings down to lower levels, not the name that
      // the user typed.
      case QN_LEVEL: node.label = Bracketed(scope.units_name) + node.label; break;
      case QN_FIELD: node.label = Bracketed(scope.item_name); break;
      case QN_FIELD_PATTERN:
        node.text = scope.group_name;
        node.label = Bracketed(scope.group_name);
        break;
      case QN_TEXT: FillHeading(WithoutTrailingBlanks(state.TokenText()), node); break;
      default:
        if (type >= QN_WORD) FillTerm(state, node);
    }
    // The length field has 16 bits and counts the NUL, so 65534 bytes is the longest text that
    // fits.
    if (node.text.size() >= UINT16_MAX) Fail(CLIENT_ERR_NO_MEMORY);
    nodes_.push_back(std::move(node));
  }

  std::vector<Node> TakeNodes() { return std::move(nodes_); }

 private:
  static constexpr size_t USUAL_NODES = 6;

  static void FillHeading(std::string_view typed, Node& node) {
    // Trimmed again after the quotes are gone, because blanks may have stood inside them. The
    // label keeps the quotes as typed.
    node.text = WithoutTrailingBlanks(RemoveQueryLiterals(typed, true));
    node.label = Bracketed(typed.substr(0, MAX_KEPT_TEXT));
  }

  void FillTerm(const QueryParseState& state, Node& node) const {
    const uint32_t item = state.scope.item;
    // Wildcards inside quotes come out escaped, so the engine can tell them from those that were
    // typed bare.
    node.text = RemoveQueryLiterals(state.TokenText(), true);
    if (catalog_.IsOlderForm() && catalog_.BuiltIn().IsName(item)) {
      // FindName needs the plain name, so the escapes go first. An unknown name becomes "0".
      node.text = std::to_string(OlderNameId(item, UnescapeTerm(node.text)));
    }
    node.label += state.TokenText().substr(0, MAX_KEPT_TEXT);
    if (item != catalog_.BuiltIn().text) {
      // Gives "[Price:>5]" for the comparison >5 in a field named Price.
      node.label = Bracketed(state.scope.item_name + ':' + node.label);
    }
  }

  // The older forms store and index a destination or a bookmark as the ID of its name.
  uint32_t OlderNameId(uint32_t item, const std::string& name) const {
    if (name.size() > MAX_KEPT_TEXT) return 0;
    const bool is_jump = item == catalog_.BuiltIn().jump;
    return catalog_.FindName(is_jump ? CLASS_JUMP_DESTINATION : CLASS_BOOKMARK, name).value_or(0);
  }

  std::string ErrorText(const QueryParseState& state) const {
    constexpr std::string_view PLACEHOLDER = "%s";
    // The messages must stand in the string table in the order of QueryError, starting at
    // STRING_FIRST_PROMPT.
    std::string text = LoadCachedString(STRING_FIRST_PROMPT + static_cast<uint32_t>(state.error));
    const size_t place = text.find(PLACEHOLDER);
    if (place != std::string::npos) text.replace(place, PLACEHOLDER.size(), ErrorSubject(state));
    return text;
  }

  // Reads the scope in which the error arose; the parser doesn't go back to the outer one when it
  // refuses a query.
  std::string ErrorSubject(const QueryParseState& state) const {
    switch (state.error) {
      case QueryError::UNKNOWN_LEVEL: return state.scope.level_name;
      case QueryError::LEVEL_NOT_INDEXED:
      case QueryError::LEVEL_WITHOUT_HEADINGS: return catalog_.LevelName(0).value_or("");
      default: return state.scope.item_name;
    }
  }

  Catalog& catalog_;
  std::vector<Node> nodes_;
};

}  // namespace

// Links the nodes in their final places. Short strings may keep their characters inside the string
// object, so moving a single Node afterwards would break wire.text as well as wire.next.
QueryNodeList::QueryNodeList(std::vector<Node> nodes) : nodes_(std::move(nodes)) {
  for (size_t i = 0; i < nodes_.size(); ++i) {
    auto& [wire, text, label] = nodes_[i];
    wire.next = i + 1 < nodes_.size() ? &nodes_[i + 1].wire : nullptr;
    if (text.empty()) continue;
    wire.text = text.c_str();
    wire.length = static_cast<uint16_t>(text.size() + 1);  // A term ends with its NUL.
  }
}

// Stops at the first pending node, so evaluated ones behind it don't count.
size_t QueryNodeList::EvaluatedCount() const {
  const auto is_pending = [](const Node& node) { return node.wire.hit_count == NOT_EVALUATED; };
  return std::ranges::find_if(nodes_, is_pending) - nodes_.begin();
}

uint32_t QueryNodeList::HitCount() const {
  // In postfix order the last node is the root, and its count is that of the whole query.
  return !nodes_.empty() && EvaluatedCount() == nodes_.size() ? nodes_.back().wire.hit_count : 0;
}

void QueryNodeList::EnumQueryMap(QueryMapCallback callback, void* user_value) const {
  for (const auto& [wire, text, label] : nodes_) {
    // Depends on the order of QueryNodeType: operators come before QN_WORD, and those before
    // QN_NOT take two operands.
    const bool is_operator = wire.type != QN_END && wire.type < QN_WORD;
    const int kind = is_operator           ? QUERY_MAP_OPERATOR
                     : wire.type == QN_END ? QUERY_MAP_ERROR
                                           : QUERY_MAP_OPERAND;
    const int operands = !is_operator ? 0 : wire.type < QN_NOT ? 2 : 1;
    if (callback(user_value, kind, operands, label.c_str(), wire.hit_count) == 0) return;
  }
}

QueryNodeList BuildQueryNodeList(Catalog& catalog, std::string_view query) {
  NodeBuilder builder(catalog);
  ParseQuery(catalog, query, builder);
  // The state that ParseQuery answers isn't needed, as an error is already in the list as a node.
  return QueryNodeList(builder.TakeNodes());
}

}  // namespace kestrune::client
