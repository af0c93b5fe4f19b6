#include "client/query/query_prompt.h"

#include <algorithm>

#include "client/core/api_records.h"
#include "client/query/query_parser.h"

namespace kestrune::client {
namespace {

class CursorWatch final : public QueryListener {
 public:
  explicit CursorWatch(size_t cursor) : cursor_(cursor) {}

  bool OnToken(const QueryParseState& state) override { return state.token.end < cursor_; }

 private:
  size_t cursor_;
};

QueryExpectation Expectation(const QueryParseState& state) {
  switch (state.role) {
    case TokenRole::SCOPE_KEYWORD: return QUERY_EXPECTS_SCOPE_KEYWORD;
    case TokenRole::LEVEL_NAME:
    case TokenRole::ITEM_NAME:
    case TokenRole::GROUP_NAME: return QUERY_EXPECTS_NAME;
    case TokenRole::BEFORE_HEADING:
    case TokenRole::HEADING: return QUERY_EXPECTS_HEADING;
    case TokenRole::DISTANCE: return QUERY_EXPECTS_ANYTHING;
    case TokenRole::PLAIN: break;
  }
  if (state.token.kind == TokenKind::OPEN_BRACKET) return QUERY_EXPECTS_SCOPE_KEYWORD;
  return state.token.kind == TokenKind::WORD ? QUERY_EXPECTS_WORD : QUERY_EXPECTS_ANYTHING;
}

std::string_view ScopeName(const ScopeState& scope) {
  switch (scope.type) {
    case QUERY_SCOPE_LEVEL: return scope.level_name;
    case QUERY_SCOPE_FIELD:
    case QUERY_SCOPE_HIGHLIGHTER:
    case QUERY_SCOPE_NOTE:
    case QUERY_SCOPE_POPUP: return scope.item_name;
    case QUERY_SCOPE_GROUP: return scope.group_name;
    default: return "";
  }
}

}  // namespace

QueryPromptInfo ParseQueryInfo(Catalog& catalog, std::string_view query, size_t cursor) {
  CursorWatch watch(cursor);
  const QueryParseState state = ParseQuery(catalog, query, watch);
  const ScopeState& scope = state.scope;

  QueryPromptInfo info = {};
  info.expected = Expectation(state);
  info.partial_text = state.TokenText().data();
  if (state.role != TokenRole::BEFORE_HEADING) {
    info.partial_length = std::min(state.TokenText().size(), MAX_KEPT_TEXT);
  }
  info.item = MakeItemId(info.expected == QUERY_EXPECTS_HEADING ? scope.level : scope.item);
  info.scope = scope.type;
  if (scope.begin && *scope.begin < cursor) {
    SetFieldText(info.scope_text, query.substr(*scope.begin, cursor - *scope.begin));
  }
  SetFieldText(info.scope_name, ScopeName(scope));
  return info;
}

}  // namespace kestrune::client
