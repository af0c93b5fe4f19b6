/*
 * Replaces the names of levels and items in a query by their IDs, and puts names back. Encoding
 * listens to the parser and copies each token as typed, except that a name becomes a marked group.
 * Decoding doesn't parse: it scans for marks and asks the catalog for the name that the ID has
 * now, so a query encoded before a rename comes back with the new name.
 */
#include "client/query/encoded_query.h"

#include <algorithm>
#include <charconv>

#include "client/core/errors.h"
#include "client/query/query_literals.h"
#include "client/query/query_parser.h"
#include "platform/system/ascii.h"

namespace kestrune::client {
namespace {

constexpr char LEVEL_MARK = '\1';
constexpr char ITEM_MARK = '\2';

bool IsMark(char c) { return c == LEVEL_MARK || c == ITEM_MARK; }

struct QueryEncoder final : QueryListener {
  // The parser reports a token when it moves past it. By then it has looked a name up and stored
  // the ID in the scope, and a name that it refused is never reported.
  bool OnToken(const QueryParseState& state) override {
    const QueryToken& token = state.token;
    std::string typed(state.query.substr(token.blanks_begin, token.end - token.blanks_begin));
    // A mark left in the typed text would be taken for the start of a group by DecodeQuery.
    std::ranges::replace_if(typed, IsMark, ' ');  // To the lexer they are blanks.
    switch (state.role) {
      case TokenRole::LEVEL_NAME: AppendName(LEVEL_MARK, state.scope.level, typed); break;
      case TokenRole::ITEM_NAME: AppendName(ITEM_MARK, state.scope.item, typed); break;
      default: encoded += typed;
    }
    return true;
  }

  void AppendName(char mark, uint32_t id, const std::string& typed) {
    // Leading spaces also go before the group, so they survive when the decoder puts another name
    // in place of the typed one.
    encoded.append(typed, 0, typed.find_first_not_of(' '));
    encoded += mark + std::to_string(id) + mark + typed + mark;
  }

  EncodedQuery encoded;
};

std::string_view TakeUpToMark(std::string_view& text, char mark) {
  CheckArgument(text.find(mark) != std::string_view::npos);
  return TakeUntil(text, mark);
}

// Takes what follows the first mark of a group.
void DecodeName(Catalog& catalog, char mark, std::string_view& encoded, std::string& query) {
  const std::string_view digits = TakeUpToMark(encoded, mark);
  const std::string_view typed = TakeUpToMark(encoded, mark);
  uint32_t id = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // Refuses an empty number, one with other characters in it such as "12x", and one too large for
  // 32 bits.
  CheckArgument(error == std::errc() && end == digits.data() + digits.size());

  const auto name = mark == LEVEL_MARK ? catalog.LevelName(id) : catalog.ItemName(id);
  // The catalog has no name for this ID, so the text as typed has to serve.
  if (!name) {
    query += typed;
    return;
  }
  // Only spaces stand before the group, and a tab alone may have ended the keyword.
  if (!query.empty() && IsAsciiLetter(query.back())) query += ' ';
  // A name that was typed in quotes gets them again, even if it could do without.
  query += InsertQueryLiterals(*name, true, Trim(typed).starts_with(SINGLE_QUOTE));
}

}  // namespace

EncodedQuery EncodeQuery(Catalog& catalog, std::string_view query) {
  QueryEncoder encoder;
  ParseQuery(catalog, query, encoder);
  return encoder.encoded;
}

std::string DecodeQuery(Catalog& catalog, std::string_view encoded) {
  std::string query;
  while (!encoded.empty()) {
    const char c = encoded.front();
    encoded.remove_prefix(1);
    if (IsMark(c)) {
      DecodeName(catalog, c, encoded, query);
    } else {
      query += c;
    }
  }
  return query;
}

}  // namespace kestrune::client
