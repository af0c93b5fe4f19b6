/*
 * Puts text into single quotes for a query and takes them off again, doubling the quotes inside.
 * It relies on the lexer's character classes to tell what would be read as more than plain text.
 */
#include "client/query/query_literals.h"

#include <algorithm>

#include "client/query/query_lexer.h"

namespace kestrune::client {

std::string InsertQueryLiterals(std::string_view text, bool is_name, bool force) {
  // Names and words end at different characters: "Q&A" needs quotes as a word but not as a name,
  // and "A/B" the other way round.
  const uint32_t special = (is_name ? LEX_NAME : LEX_SYMBOLS) | QUERY_WILDCARD;
  const bool needs_quotes =
      text.starts_with(SINGLE_QUOTE) ||
      std::ranges::any_of(text, [special](char c) { return QueryClassOf(c) & special; });
  // Empty text stays empty even when forced.
  if (text.empty() || !(needs_quotes || force)) return std::string(text);

  std::string quoted(1, SINGLE_QUOTE);
  for (const char c : text) quoted.append(c == SINGLE_QUOTE ? 2 : 1, c);
  return quoted + SINGLE_QUOTE;
}

std::string RemoveQueryLiterals(std::string_view text, bool escape_wildcards) {
  if (!text.starts_with(SINGLE_QUOTE)) return std::string(text);

  std::string literal;
  for (size_t at = 1; at < text.size(); ++at) {
    // Steps over a quote and takes the character after it as it is, which turns a doubled quote
    // into one. A quote at the very end closes the text.
    if (text[at] == SINGLE_QUOTE && ++at == text.size()) break;
    if (escape_wildcards && QueryClassOf(text[at]) == QUERY_WILDCARD) literal += '\\';
    literal += text[at];
  }
  return literal;
}

}  // namespace kestrune::client
