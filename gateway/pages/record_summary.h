// What contents lines and reference lines show of a record: its heading text and the words around
// its hits. The client library can pick these out itself, but then it reports no formats, and so
// not which text is hidden.
#pragma once

#include <string>
#include <vector>

#include "gateway/pages/tokens.h"

namespace kestrune::gateway {

struct SummaryPiece {
  enum class Kind { TEXT, HIT_BEGIN, HIT_END, BREAK, PARAGRAPH_BREAK } kind;
  std::string text = {};
};

std::vector<SummaryPiece> Summarize(const TokenList& record, bool display_hidden);

// The heading text without its hidden words, as one line of at most 511 characters.
std::string VisibleHeading(const TokenList& record);

}  // namespace kestrune::gateway
