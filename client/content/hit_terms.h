// What a query looks for, arranged by item for finding it again in a record's text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/catalog.h"
#include "client/query/query_node_list.h"

namespace kestrune::client {

struct HitTerm {
  uint16_t type;     // QN_WORD or a comparison.
  std::string text;  // In a text scope: lowered, and with its escapes only if it is a pattern.
  bool is_pattern = false;
  double value = 0;  // In any other scope.
};

struct HitPhrase {
  static constexpr size_t MAX_WORDS = 64;  // The rest of a longer phrase is not marked.

  int64_t distance;                // How many words after the first the last may stand.
  std::vector<std::string> words;  // Lowered. A punctuation character is one of them.
};

// What is looked for inside one item's ranges.
struct HitScope {
  // Whether a lowered word of a text item is a hit.
  bool AcceptsWord(std::string_view word) const;
  // Whether the value of an integer, number, date or time item is a hit.
  bool AcceptsValue(double value) const;

  uint32_t item;
  bool is_text;
  bool all = false;  // Each whole range is a hit.
  std::vector<HitTerm> terms = {};
  std::vector<HitPhrase> phrases = {};
};

using HitTermLists = std::vector<HitScope>;

// The result does not refer to `query`. A term that is no value of its item is left out.
HitTermLists BuildHitTermLists(Catalog& catalog, const QueryNodeList& query);

}  // namespace kestrune::client
