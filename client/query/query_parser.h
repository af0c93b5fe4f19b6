// The parser of the query language. It builds nothing itself: node lists, encoded queries and
// prompts are made by listeners.
//
//   query     [and-list]
//   and-list  xor-list {["&"] xor-list}
//   xor-list  or-list {"~" or-list}
//   or-list   term {"|" term}
//   term      word | comparison word | "^" term | "(" and-list [")"] | phrase | scope
//   phrase    '"' {word | character} '"' [("/" | "@") distance]
//   scope     "[" Level name ["/" heading {"," heading}] [":" [and-list]] "]"
//           | "[" (Field | Highlighter | Group) name [":" [and-list]] "]"
//           | "[" (Note | Popup) [":"] [and-list] "]"
//           | "[" (Jump | Bookmark) [":"] [name] "]"
#pragma once

#include <kbx.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/catalog.h"
#include "client/query/query_lexer.h"
#include "engine/protocol/query_node.h"

namespace kestrune::client {

// How deeply parentheses, scopes and negations may nest.
constexpr int MAX_QUERY_DEPTH = 256;

// The text of error n is n strings after STRING_FIRST_PROMPT.
enum class QueryError {
  NONE = 0,
  UNEXPECTED_END = 1,
  NO_LEVEL_NAME = 2,
  NO_FIELD_NAME = 3,
  NO_HIGHLIGHTER_NAME = 4,
  NO_GROUP_NAME = 5,
  NO_JUMP_NAME = 6,
  NO_BOOKMARK_NAME = 7,
  UNKNOWN_LEVEL = 8,
  UNKNOWN_FIELD = 9,
  UNKNOWN_HIGHLIGHTER = 10,
  LEVEL_NOT_INDEXED = 11,
  LEVEL_WITHOUT_HEADINGS = 12,
  NO_HEADING = 13,
  AFTER_LEVEL_NAME = 14,
  AFTER_HEADING = 15,
  AFTER_NAME = 16,
  NO_WORD = 17,
  OPEN_PHRASE = 18,
  NO_DISTANCE = 19,
  NO_SCOPE_KEYWORD = 20,
  NO_TERM = 21,
  NO_TERM_IN_SCOPE = 22,
  TOO_COMPLEX = 23,
};

// What the current token is to the parser, where its kind doesn't say.
enum class TokenRole {
  PLAIN,
  SCOPE_KEYWORD,
  LEVEL_NAME,
  ITEM_NAME,  // Of a field or a highlighter.
  GROUP_NAME,
  DISTANCE,
  BEFORE_HEADING,  // The slash or the comma.
  HEADING,
};

// What a scope sets for its sub-query. It inherits the rest from the scopes around it.
struct ScopeState {
  QueryScope type = QUERY_SCOPE_NONE;
  std::optional<size_t> begin;  // Of its bracket.
  uint32_t level = 0;
  uint32_t item = 0;  // In which words are looked for.
  std::string level_name, item_name, group_name;
  // The level whose units the sub-query keeps to: after a path of headings, that of its last.
  std::string units_name;
};

struct QueryParseState {
  std::string_view TokenText() const { return query.substr(token.begin, token.end - token.begin); }

  std::string_view query;
  QueryToken token;
  TokenRole role = TokenRole::PLAIN;
  ScopeState scope;
  QueryError error = QueryError::NONE;
};

class QueryListener {
 public:
  // The parser is about to move past the current token. False ends the parse.
  virtual bool OnToken(const QueryParseState& /*state*/) { return true; }

  // A node, in postfix order. The text of a word or a heading is the current token. A syntax error
  // is a last node of type QN_END.
  virtual void OnNode(const QueryParseState& /*state*/, protocol::QueryNodeType /*type*/,
                      uint32_t /*value*/) {}

 protected:
  ~QueryListener() = default;
};

// Answers the state in which the parse ended. Throws when a lookup fails, and CLIENT_ERR_NO_MEMORY
// for a name longer than MAX_KEPT_TEXT.
QueryParseState ParseQuery(Catalog& catalog, std::string_view query, QueryListener& listener);

}  // namespace kestrune::client
