#include "engine/manager/model/name_pattern.h"

#include <algorithm>

#include "engine/protocol/method_block.h"
#include "engine/protocol/wildcard.h"

namespace kestrune::engine {
namespace {

// Sorts behind whatever may follow a prefix in a key.
constexpr std::string_view BEYOND_PREFIX = "\xFF\xFF";

// What the keys of all texts that begin with `prefix` have in common. A sort key ends with the
// weights of its accents, which move back as the text grows.
std::string SharedKeyStart(const Language& language, const std::string& prefix) {
  std::string key = language.NormaliseWord(prefix);
  const std::string longer = language.NormaliseWord(prefix + 'a');
  key.erase(std::ranges::mismatch(key, longer).in1, key.end());
  return key;
}

}  // namespace

KeyMatch ApplyRelation(Relation relation, KeyMatch place) {
  const bool before = place == KeyMatch::BEFORE;
  const bool equal = place == KeyMatch::MATCH;
  switch (relation) {
    case protocol::QN_LESS: return before ? KeyMatch::MATCH : KeyMatch::PAST;
    case protocol::QN_LESS_EQUAL:
      // A key that fails the pattern may lie among those that match it.
      if (place == KeyMatch::SKIP) return KeyMatch::SKIP;
      return before || equal ? KeyMatch::MATCH : KeyMatch::PAST;
    case protocol::QN_NOT_EQUAL: return equal ? KeyMatch::SKIP : KeyMatch::MATCH;
    case protocol::QN_GREATER:
      if (equal) return KeyMatch::SKIP;
      [[fallthrough]];
    case protocol::QN_GREATER_EQUAL: return before ? KeyMatch::BEFORE : KeyMatch::MATCH;
    default: return place;
  }
}

NamePattern::NamePattern(const Language& language, std::string_view pattern, uint32_t kind,
                         Syntax syntax, Relation relation)
    : language_(language),
      pattern_(language.ToLower(pattern.substr(0, MAX_LENGTH))),
      kind_(kind),
      syntax_(syntax),
      relation_(relation) {
  const bool term = syntax == Syntax::TERM;
  const std::string prefix = term ? protocol::TermLiteralPrefix(pattern_)
                                  : pattern_.substr(0, pattern_.find_first_of(protocol::WILDCARDS));
  has_wildcard_ = term ? protocol::TermHasWildcard(pattern_) : protocol::HasWildcard(pattern_);
  prefix_key_ = has_wildcard_ ? SharedKeyStart(language, prefix) : language.NormaliseWord(prefix);
}

KeyMatch NamePattern::Compare(uint32_t kind, std::string_view key) const {
  if (kind_ == ANY_KIND) {
    // The keys of each kind begin again, so none of them ends the scan.
    return ApplyRelation(relation_,
                         CompareKey(key) == KeyMatch::MATCH ? KeyMatch::MATCH : KeyMatch::SKIP);
  }
  if (kind != kind_) return PlaceOf(static_cast<int32_t>(kind), static_cast<int32_t>(kind_));
  return ApplyRelation(relation_, CompareKey(key));
}

KeyMatch NamePattern::CompareKey(std::string_view key) const {
  if (!has_wildcard_ || !key.starts_with(prefix_key_)) {
    return PlaceOf<std::string_view>(key, prefix_key_);
  }
  if (pattern_ == "*") return KeyMatch::MATCH;
  const auto match = syntax_ == Syntax::TERM ? protocol::MatchTermPattern : protocol::MatchWildcard;
  return match(pattern_, language_.WordOfKey(key)) == 0 ? KeyMatch::MATCH : KeyMatch::SKIP;
}

std::string NamePattern::StartKey(const char* start) const {
  if (!start) return prefix_key_;
  if (start == protocol::START_AT_END) return prefix_key_ + std::string(BEYOND_PREFIX);
  return language_.NormaliseWord(std::string_view(start).substr(0, MAX_LENGTH));
}

}  // namespace kestrune::engine
