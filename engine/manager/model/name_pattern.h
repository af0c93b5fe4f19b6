#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/manager/language/language.h"
#include "engine/protocol/query_node.h"
#include "engine/storage/index/key_matcher.h"

namespace kestrune::engine {

// One of QN_EQUAL to QN_GREATER_EQUAL. Any other code counts as QN_EQUAL.
using Relation = protocol::QueryNodeType;

// Turns an entry's place against a target (MATCH when equal) into its place against the range of
// entries that stand in `relation` to the target.
KeyMatch ApplyRelation(Relation relation, KeyMatch place);

template <typename Value>
KeyMatch PlaceOf(const Value& entry, const Value& target) {
  if (entry == target) return KeyMatch::MATCH;
  return entry < target ? KeyMatch::BEFORE : KeyMatch::PAST;
}

// Matches the keys of names or words, without regard to case, and bounds the scan by the pattern's
// literal prefix.
class NamePattern {
 public:
  // In a TERM a backslash makes the wildcard after it an ordinary character.
  enum class Syntax { NAME, TERM };

  static constexpr uint32_t ANY_KIND = 0;
  static constexpr size_t MAX_LENGTH = 128;  // What a pattern spells beyond this is ignored.

  // `kind` is the first field of the wanted keys: an item kind, a resource class or an item ID.
  NamePattern(const Language& language, std::string_view pattern, uint32_t kind,
              Syntax syntax = Syntax::NAME, Relation relation = protocol::QN_EQUAL);

  KeyMatch Compare(uint32_t kind, std::string_view key) const;

  bool HasWildcard() const { return has_wildcard_; }

  // With a wildcard, what every matching key begins with; without, the one key that matches.
  const std::string& PrefixKey() const { return prefix_key_; }

  // The key at which an enumeration begins, given the `start` of its request: null,
  // protocol::START_AT_END or a name.
  std::string StartKey(const char* start) const;

 private:
  KeyMatch CompareKey(std::string_view key) const;

  const Language& language_;
  std::string pattern_;
  std::string prefix_key_;
  uint32_t kind_;
  Syntax syntax_;
  Relation relation_;
  bool has_wildcard_;
};

}  // namespace kestrune::engine
