/*
 * Turns the flat node list of a query into one scope per item, then answers whether a word or
 * value met in that item is a hit. The builder walks the nodes backwards: a phrase takes the nodes
 * before it, a field node marks the whole scope, and a word or comparison becomes a term. Terms
 * are lowered or parsed while building, so the Accepts methods only compare, and AcceptsWord needs
 * a word that is already lowered.
 */
#include "client/content/hit_terms.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/protocol/wildcard.h"

namespace kestrune::client {

using namespace protocol;
namespace {

using Node = QueryNodeList::Node;

// QN_WORD and QN_EQUAL both end in the default. Text compares byte by byte, so in a text item "10"
// is less than "9".
template <typename Value>
bool Satisfies(const Value& value, uint16_t comparison, const Value& term) {
  switch (comparison) {
    case QN_LESS: return value < term;
    case QN_LESS_EQUAL: return value <= term;
    case QN_NOT_EQUAL: return value != term;
    case QN_GREATER: return value > term;
    case QN_GREATER_EQUAL: return value >= term;
    default: return value == term;
  }
}

class HitTermBuilder {
 public:
  explicit HitTermBuilder(Catalog& catalog) : catalog_(catalog) {}

  // From the last node to the first, so that a phrase is met before its words.
  HitTermLists Build(std::span<const Node> nodes) && {
    while (!nodes.empty()) {
      const Node& node = nodes.back();
      nodes = nodes.first(nodes.size() - 1);
      if (node.wire.type == QN_PHRASE) {
        // The upper bits count the phrase's nodes and the low 16 hold its gap. The nodes are then
        // dropped from the walk, or each word would also be a hit by itself.
        const auto words = nodes.last(node.wire.value >> PHRASE_COUNT_SHIFT);
        AddPhrase(words, static_cast<uint16_t>(node.wire.value));
        nodes = nodes.first(nodes.size() - words.size());
      } else if (node.wire.type == QN_FIELD) {
        ScopeOf(node).all = true;
      } else if (node.wire.type >= QN_WORD && node.wire.type <= QN_GREATER_EQUAL) {
        AddTerm(node);
      }
    }
    return std::move(scopes_);
  }

 private:
  // The reference holds only until another scope is added, which may move the vector's elements.
  HitScope& ScopeOf(const Node& node) {
    const uint32_t item = node.wire.value;
    const auto scope = std::ranges::find(scopes_, item, &HitScope::item);
    if (scope != scopes_.end()) return *scope;
    return scopes_.emplace_back(HitScope{item, catalog_.HoldsText(item)});
  }

  std::string Lowered(std::string text) const {
    const auto& lower = catalog_.Characters().lower;
    // Goes through uint8_t because a char above 0x7F may be negative, and would index before the
    // table.
    for (char& c : text) c = static_cast<char>(lower[static_cast<uint8_t>(c)]);
    return text;
  }

  void AddTerm(const Node& node) {
    HitScope& scope = ScopeOf(node);
    const uint16_t type = node.wire.type;
    if (!scope.is_text && type == QN_WORD && node.text == "*") {
      // To the engine it is every value, not the value 0.
      scope.terms.push_back({.type = QN_GREATER_EQUAL, .text = "", .value = -HUGE_VAL});
    } else if (!scope.is_text) {
      const std::optional<double> value = catalog_.ParseValue(scope.item, node.text);
      if (value) scope.terms.push_back({.type = type, .text = "", .value = *value});
    } else if (type <= QN_EQUAL && TermHasWildcard(node.text)) {
      scope.terms.push_back({.type = type, .text = Lowered(node.text), .is_pattern = true});
    } else {
      scope.terms.push_back({.type = type, .text = Lowered(UnescapeTerm(node.text))});
    }
  }

  // As in the engine, the last word may stand `gap` + 1 after the first, or as far as it must.
  void AddPhrase(std::span<const Node> nodes, uint16_t gap) {
    HitPhrase phrase{.distance = -1, .words = {}};
    for (const Node& node : nodes) {
      // Words beyond MAX_WORDS still lengthen the distance. A node that is neither QN_WORD nor
      // QN_AND is kept without lengthening it.
      if (node.wire.type == QN_WORD) ++phrase.distance;
      if (node.wire.type == QN_AND || phrase.words.size() == HitPhrase::MAX_WORDS) continue;
      phrase.words.push_back(Lowered(UnescapeTerm(node.text)));
    }
    // Three words give a distance of 2. A gap of 5 raises it to 6, and a gap of 1 leaves it at 2.
    if (gap != 0) phrase.distance = std::max<int64_t>(phrase.distance, gap + 1);
    ScopeOf(nodes.front()).phrases.push_back(std::move(phrase));
  }

  Catalog& catalog_;
  HitTermLists scopes_;
};

}  // namespace

bool HitScope::AcceptsWord(std::string_view word) const {
  return std::ranges::any_of(terms, [word](const HitTerm& term) {
    return term.is_pattern ? MatchTermPattern(term.text, word) == 0
                           : Satisfies<std::string_view>(word, term.type, term.text);
  });
}

bool HitScope::AcceptsValue(double value) const {
  return std::ranges::any_of(
      terms, [value](const HitTerm& term) { return Satisfies(value, term.type, term.value); });
}

HitTermLists BuildHitTermLists(Catalog& catalog, const QueryNodeList& query) {
  return HitTermBuilder(catalog).Build(query.Nodes());
}

}  // namespace kestrune::client
