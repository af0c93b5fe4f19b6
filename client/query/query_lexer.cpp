/*
 * Cuts one token at a time from query text, under a mask that the caller picks for each token.
 * Blanks are skipped first, then the first character decides: the end of the text, a word in
 * single quotes, a word by the locale's rule, a symbol, or an ordinary word. That order matters,
 * since each step relies on the earlier ones having taken their cases. No state is kept between
 * calls, so the caller passes the end of one token as the start of the next.
 */
#include "client/query/query_lexer.h"

#include <array>
#include <utility>

#include "client/core/string_table.h"
#include "platform/system/bytes.h"

namespace kestrune::client {
namespace {

// Maps each byte to its class. NUL ends the query, bytes 1 to 32 are blanks, and those not listed,
// bytes above 127 among them, stay 0 and belong to words. The single quote is also 0, so it has a
// meaning only at the start of a token.
constexpr std::array<uint16_t, 256> CLASSES = [] {
  constexpr std::pair<std::string_view, QueryClass> MEMBERS[] = {
      {"[]", QUERY_BRACKET},    {"()", QUERY_PARENTHESIS},  {"<=>", QUERY_COMPARISON},
      {"&^~|", QUERY_OPERATOR}, {"\"", QUERY_DOUBLE_QUOTE}, {"/", QUERY_SLASH},
      {",", QUERY_COMMA},       {":", QUERY_COLON},         {"@", QUERY_AT},
      {"$%*?", QUERY_WILDCARD}};
  std::array<uint16_t, 256> classes = {QUERY_END};
  for (size_t c = 1; c <= ' '; ++c) classes[c] = QUERY_BLANK;
  for (const auto& [members, query_class] : MEMBERS) {
    for (const char c : members) classes[c] = query_class;
  }
  return classes;
}();

// A pair comes before the symbol that it begins with.
constexpr std::pair<std::string_view, TokenKind> SYMBOLS[] = {{"[", TokenKind::OPEN_BRACKET},
                                                              {"]", TokenKind::CLOSE_BRACKET},
                                                              {"(", TokenKind::OPEN_PARENTHESIS},
                                                              {")", TokenKind::CLOSE_PARENTHESIS},
                                                              {"\"", TokenKind::DOUBLE_QUOTE},
                                                              {"/", TokenKind::SLASH},
                                                              {"@", TokenKind::AT},
                                                              {":", TokenKind::COLON},
                                                              {",", TokenKind::COMMA},
                                                              {"&", TokenKind::AND},
                                                              {"|", TokenKind::OR},
                                                              {"~", TokenKind::XOR},
                                                              {"^", TokenKind::NOT},
                                                              {"=", TokenKind::EQUAL},
                                                              {"<>", TokenKind::NOT_EQUAL},
                                                              {"<=", TokenKind::LESS_EQUAL},
                                                              {"<", TokenKind::LESS},
                                                              {">=", TokenKind::GREATER_EQUAL},
                                                              {">", TokenKind::GREATER}};

// The names come from the string table and are compared without regard to case.
constexpr std::pair<StringId, TokenKind> KEYWORDS[] = {{STRING_AND, TokenKind::AND},
                                                       {STRING_OR, TokenKind::OR},
                                                       {STRING_XOR, TokenKind::XOR},
                                                       {STRING_NOT, TokenKind::NOT}};

struct Lexeme {
  TokenKind kind;
  size_t length;
};

// Runs to the next quote that is not doubled, or to the end.
Lexeme LexQuotedWord(std::string_view text) {
  // A lone quote at the end of the query opens nothing and counts as the end.
  if (text.size() == 1) return {TokenKind::END, 1};
  for (size_t at = 1; at < text.size(); ++at) {
    if (text[at] != SINGLE_QUOTE) continue;
    // A doubled quote belongs to the word. In 'it''s' the quote at offset 3 is followed by
    // another, so the scan goes on; the one at offset 6 isn't, which makes the length 7.
    if (++at == text.size() || text[at] != SINGLE_QUOTE) return {TokenKind::WORD, at};
  }
  return {TokenKind::WORD, text.size()};
}

Lexeme LexLocaleWord(std::string_view text, const protocol::WordRule& word_rule) {
  const size_t length = word_rule.WordLength(AsBytes(text));
  // Where no word starts, one byte is taken, so a phrase always moves forward.
  return length > 0 ? Lexeme{TokenKind::WORD, length} : Lexeme{TokenKind::CHARACTER, 1};
}

Lexeme LexWord(std::string_view text, uint32_t mask) {
  // The first character is taken unchecked: Lex has already found that it is no symbol under this
  // mask. Thus "R/D" is one word under LEX_ORDINARY, but under LEX_NAME it ends before the slash.
  size_t length = 1;
  while (length < text.size() && !(QueryClassOf(text[length]) & mask)) ++length;
  if (mask & LEX_KEYWORDS) {
    for (const auto& [keyword, kind] : KEYWORDS) {
      // The whole word has to match, so a longer word that begins with a keyword stays a word. A
      // keyword in single quotes never gets here.
      if (CompareTextsNoCase(text.substr(0, length), LoadCachedString(keyword)) == 0) {
        return {kind, length};
      }
    }
  }
  return {TokenKind::WORD, length};
}

Lexeme Lex(std::string_view text, uint32_t mask, const protocol::WordRule& word_rule) {
  const uint32_t first = text.empty() ? uint32_t{QUERY_END} : QueryClassOf(text.front());
  if (first == QUERY_END) return {TokenKind::END, 0};
  if (text.front() == SINGLE_QUOTE) return LexQuotedWord(text);
  // Within a phrase, brackets and operators are mere text; only the double quote keeps its
  // meaning, as it closes the phrase.
  if ((mask & LEX_LOCALE_WORDS) && first != QUERY_DOUBLE_QUOTE) {
    return LexLocaleWord(text, word_rule);
  }
  if (first & mask) {
    for (const auto& [symbol, kind] : SYMBOLS) {
      if (text.starts_with(symbol)) return {kind, symbol.size()};
    }
  }
  return LexWord(text, mask);
}

}  // namespace

// The cast keeps bytes above 127 from becoming negative indexes where char is signed.
uint32_t QueryClassOf(char c) { return CLASSES[static_cast<uint8_t>(c)]; }

QueryToken LexQueryToken(std::string_view query, size_t from, uint32_t mask,
                         const protocol::WordRule& word_rule) {
  // Blanks are skipped under every mask but stay within the token's span, so that successive
  // tokens cover the text without gaps. In "ab  cd", the token from offset 2 has blanks_begin 2,
  // begin 4 and end 6.
  size_t begin = from;
  while (begin < query.size() && QueryClassOf(query[begin]) == QUERY_BLANK) ++begin;
  const auto [kind, length] = Lex(query.substr(begin), mask, word_rule);
  return {kind, from, begin, begin + length};
}

}  // namespace kestrune::client
