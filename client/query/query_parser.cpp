/*
 * Parses a query by recursive descent and reports tokens and nodes to a listener instead of
 * building a tree. Operands are reported before their operator, so the nodes arrive in postfix
 * order. AND binds loosest, then XOR, then OR, and a scope in brackets is a term like a word. The
 * current token and the scope live in one state that the listener sees on each call, so they have
 * to be up to date before a node is produced or a token is passed. An error or a listener that
 * declines ends the parse through a private exception.
 */
#include "client/query/query_parser.h"

#include <charconv>
#include <utility>
#include <vector>

#include "client/core/errors.h"
#include "client/core/string_table.h"
#include "client/query/query_literals.h"
#include "engine/protocol/wildcard.h"

namespace kestrune::client {

using namespace protocol;
namespace {

// Nine digits always fit in 32 bits.
constexpr size_t MAX_DISTANCE_DIGITS = 9;
constexpr uint32_t MAX_DISTANCE = INT16_MAX;
constexpr uint32_t MAX_PHRASE_NODES = UINT16_MAX;
// The engine takes no longer list; the node of the error is the last that fits.
constexpr size_t MAX_NODES = size_t{1} << 16;

// A keyword may be cut short, and then stands for the first of these that begins with it.
constexpr std::pair<StringId, QueryScope> SCOPE_KEYWORDS[] = {
    {STRING_LEVEL, QUERY_SCOPE_LEVEL},
    {STRING_FIELD, QUERY_SCOPE_FIELD},
    {STRING_HIGHLIGHTER, QUERY_SCOPE_HIGHLIGHTER},
    {STRING_NOTE, QUERY_SCOPE_NOTE},
    {STRING_POPUP, QUERY_SCOPE_POPUP},
    {STRING_GROUP, QUERY_SCOPE_GROUP},
    {STRING_JUMP, QUERY_SCOPE_JUMP},
    {STRING_BOOKMARK, QUERY_SCOPE_BOOKMARK}};

// Each Parse function begins on the first token of its construct and ends on the one after it.
// Those of lists answer the number of their terms.
class QueryParser {
 public:
  QueryParser(Catalog& catalog, std::string_view query, QueryListener& listener)
      : catalog_(catalog), listener_(listener) {
    state_.query = query;
    // Outside any scope, words are looked for in the built-in text item.
    scope_.item = catalog.BuiltIn().text;
  }

  QueryParseState Run() && {
    try {
      Next();
      // A query of nothing but blanks produces no nodes.
      if (!At(TokenKind::END)) ParseAndList(TokenKind::END);
    } catch (const Stop&) {
      // The state shows where, and whether it was for an error.
    }
    return std::move(state_);
  }

 private:
  // Unwinds the recursion for a syntax error and for a listener that wants no more. Other
  // exceptions, such as those of Fail, pass through to the caller.
  struct Stop {};

  bool At(TokenKind kind) const { return state_.token.kind == kind; }

  // The mask applies to the token about to be read, so the caller has to know what may follow the
  // current one.
  void Next(uint32_t mask = LEX_ORDINARY, TokenRole role = TokenRole::PLAIN) {
    // Reports the token being left, not the new one, so that names have been looked up by now. The
    // first call reports the empty START token.
    if (!listener_.OnToken(state_)) throw Stop{};
    // Nothing follows the end, so a construct that needs another token is refused here.
    if (At(TokenKind::END)) Refuse(QueryError::UNEXPECTED_END);
    const WordRule& word_rule = catalog_.Characters().word_rule;
    state_.token = LexQueryToken(state_.query, state_.token.end, mask, word_rule);
    state_.role = role;
  }

  bool Skip(TokenKind kind, uint32_t mask = LEX_ORDINARY) {
    if (!At(kind)) return false;
    Next(mask);
    return true;
  }

  void Expect(TokenKind kind, QueryError otherwise) {
    if (!At(kind)) Refuse(otherwise);
  }

  [[noreturn]] void Refuse(QueryError error) {
    // Set before the node is produced, as the listener reads it to word the message.
    state_.error = error;
    Produce(QN_END);
    throw Stop{};
  }

  void Produce(QueryNodeType type, uint32_t value = 0) {
    // The 65536th node is replaced by the error. QN_END isn't counted, so with the 65535 nodes
    // before it the list is exactly full.
    if (type != QN_END && ++produced_ == MAX_NODES) Refuse(QueryError::TOO_COMPLEX);
    listener_.OnNode(state_, type, value);
  }

  void ProduceOperator(QueryNodeType plain, QueryNodeType scoped) {
    // At level 0 the operator isn't bound to a level.
    Produce(scope_.level == 0 ? plain : scoped, scope_.level);
  }

  size_t ParseAndList(TokenKind stop) {
    size_t terms = ParseXorList();
    while (!At(TokenKind::END) && !At(stop)) {
      // The operator may be left out, so terms side by side are joined by AND. "a b|c" yields a,
      // b, c, OR, AND.
      Skip(TokenKind::AND);
      terms += ParseXorList();
      ProduceOperator(QN_AND, QN_SCOPED_AND);
    }
    return terms;
  }

  size_t ParseXorList() {
    size_t terms = ParseOrList();
    while (Skip(TokenKind::XOR)) {
      terms += ParseOrList();
      ProduceOperator(QN_XOR, QN_SCOPED_XOR);
    }
    return terms;
  }

  size_t ParseOrList() {
    ParseTerm();
    size_t terms = 1;
    for (; Skip(TokenKind::OR); ++terms) {
      ParseTerm();
      ProduceOperator(QN_OR, QN_SCOPED_OR);
    }
    return terms;
  }

  void ParseTerm() {
    // Negations, parentheses and scopes all nest through this function, so one counter limits the
    // whole recursion. The old value is compared, which lets MAX_QUERY_DEPTH + 1 terms stand one
    // inside the other.
    if (depth_++ > MAX_QUERY_DEPTH) Refuse(QueryError::TOO_COMPLEX);
    while (At(TokenKind::CLOSE_BRACKET) || At(TokenKind::CLOSE_PARENTHESIS)) Next();
    switch (state_.token.kind) {
      case TokenKind::WORD: ParseQueryWord(); break;
      case TokenKind::EQUAL: ParseComparison(QN_EQUAL); break;
      case TokenKind::NOT_EQUAL: ParseComparison(QN_NOT_EQUAL); break;
      case TokenKind::LESS: ParseComparison(QN_LESS); break;
      case TokenKind::LESS_EQUAL: ParseComparison(QN_LESS_EQUAL); break;
      case TokenKind::GREATER: ParseComparison(QN_GREATER); break;
      case TokenKind::GREATER_EQUAL: ParseComparison(QN_GREATER_EQUAL); break;
      case TokenKind::NOT: ParseNegation(); break;
      case TokenKind::OPEN_PARENTHESIS: ParseParentheses(); break;
      case TokenKind::DOUBLE_QUOTE: ParsePhrase(); break;
      case TokenKind::OPEN_BRACKET: ParseScope(); break;
      default:
        Refuse(scope_.type == QUERY_SCOPE_NONE ? QueryError::NO_TERM
                                               : QueryError::NO_TERM_IN_SCOPE);
    }
    --depth_;
  }

  void ParseWord(QueryNodeType type) {
    // Produced before moving on, since the listener takes the text from the current token.
    Produce(type, scope_.item);
    Next();
  }

  // The index keeps only the words that the locale's rule cuts from a text, so a word of text is
  // cut by that rule too: a byte outside words is passed over, and the words around it become an
  // exact phrase. A word in quotes, a value and a word of nothing but such bytes stay as they are.
  void ParseQueryWord() {
    const QueryToken typed = state_.token;
    const std::string_view text = state_.TokenText();
    std::vector<QueryToken> words;
    if (!text.starts_with(SINGLE_QUOTE)) {
      pattern_rule_.ForEachWord(AsBytes(text), [&](size_t at, size_t length) {
        words.push_back(
            {typed.kind, typed.blanks_begin, typed.begin + at, typed.begin + at + length});
      });
    }
    // A token with one word and other bytes around it doesn't count: it takes the path below,
    // where the bytes are dropped and no phrase is made.
    const bool is_one_word = words.size() == 1 && words[0].end - words[0].begin == text.size();
    if (words.empty() || is_one_word || !catalog_.HoldsText(scope_.item)) {
      return ParseWord(QN_WORD);
    }
    uint32_t nodes = 0;
    for (const QueryToken& word : words) {
      // Each word poses as the current token, so the listener sees its text alone.
      state_.token = word;
      ProducePhraseNode(QN_WORD, nodes);
    }
    // Next goes on from the end of the token and reports it to the listener, so both need the
    // token as typed.
    state_.token = typed;
    // If the rule cuts "e-mail" at the hyphen, the nodes are e, mail, AND and then a phrase with a
    // count of 3 and a distance of 0.
    if (words.size() > 1) Produce(QN_PHRASE, nodes << PHRASE_COUNT_SHIFT);
    Next();
  }

  // Counts the nodes of the phrase, the operators between its words among them.
  void ProducePhraseNode(QueryNodeType type, uint32_t& nodes) {
    // The count goes 1, 3, 5 and so on, always odd, so the test for equality can't step over the
    // limit, which is odd too.
    if (nodes == MAX_PHRASE_NODES) Refuse(QueryError::TOO_COMPLEX);
    Produce(type, scope_.item);
    if (nodes++ == 0) return;
    Produce(QN_AND);
    ++nodes;
  }

  void ParseComparison(QueryNodeType type) {
    Next();
    Expect(TokenKind::WORD, QueryError::NO_WORD);
    // The value isn't cut into words by the locale's rule, unlike a plain query word.
    ParseWord(type);
  }

  void ParseNegation() {
    Next();
    // Takes a single term, so "^a b" means (^a) & b.
    ParseTerm();
    Produce(QN_NOT);
  }

  void ParseParentheses() {
    Next();
    ParseAndList(TokenKind::CLOSE_PARENTHESIS);
    // The closing parenthesis may be missing at the end of the query.
    Skip(TokenKind::CLOSE_PARENTHESIS);
  }

  void ParsePhrase() {
    uint32_t nodes = 0;
    for (Next(LEX_IN_PHRASE); !At(TokenKind::DOUBLE_QUOTE); Next(LEX_IN_PHRASE)) {
      // Tested here because Next would refuse the end with a more general error.
      if (At(TokenKind::END)) Refuse(QueryError::OPEN_PHRASE);
      // A byte that belongs to no word still takes a place in the phrase, as QN_ALL.
      ProducePhraseNode(At(TokenKind::WORD) ? QN_WORD : QN_ALL, nodes);
    }
    if (nodes == 0) Refuse(QueryError::NO_WORD);

    Next(LEX_AFTER_PHRASE);
    // Decided before the distance is read, which moves past the sign.
    const QueryNodeType type = At(TokenKind::AT) ? QN_PROXIMITY : QN_PHRASE;
    const uint32_t distance = At(TokenKind::AT) || At(TokenKind::SLASH) ? ParseDistance() : 0;
    // For "big cat"/5 the nodes are big, cat and AND, so the value is a count of 3 with the
    // distance 5 in the low bits.
    Produce(type, nodes << PHRASE_COUNT_SHIFT | distance);
  }

  uint32_t ParseDistance() {
    Next(LEX_ORDINARY, TokenRole::DISTANCE);
    const std::string_view text = state_.TokenText();
    uint32_t distance = 0;
    const char* end = std::from_chars(text.data(), text.data() + text.size(), distance).ptr;
    // The whole token has to be a number from 1 to 32767, so "5x", "0" and "40000" are refused.
    if (end != text.data() + text.size() || text.size() > MAX_DISTANCE_DIGITS || distance == 0 ||
        distance > MAX_DISTANCE) {
      Refuse(QueryError::NO_DISTANCE);
    }
    Next();
    return distance;
  }

  // The functions for each kind of scope end on its closing bracket, where it has one.
  void ParseScope() {
    // The new scope starts as a copy of the outer one, so nested scopes inherit its level and item
    // unless they set their own.
    ScopeState outer = scope_;
    scope_.begin = state_.token.begin;
    const BuiltInItems& built_in = catalog_.BuiltIn();
    const char* keyword = ReadScopeKeyword();
    switch (scope_.type) {
      case QUERY_SCOPE_LEVEL: ParseLevelScope(outer.type); break;
      case QUERY_SCOPE_FIELD:
        ParseItemScope(ItemKind::FIELD, QueryError::NO_FIELD_NAME, QueryError::UNKNOWN_FIELD);
        break;
      case QUERY_SCOPE_HIGHLIGHTER:
        ParseItemScope(ItemKind::HIGHLIGHTER, QueryError::NO_HIGHLIGHTER_NAME,
                       QueryError::UNKNOWN_HIGHLIGHTER);
        break;
      case QUERY_SCOPE_NOTE: ParseNoteScope(built_in.note, keyword); break;
      case QUERY_SCOPE_POPUP: ParseNoteScope(built_in.popup, keyword); break;
      case QUERY_SCOPE_JUMP:
        ParseNameScope(built_in.jump, keyword, QueryError::NO_JUMP_NAME);
        break;
      case QUERY_SCOPE_BOOKMARK:
        ParseNameScope(built_in.bookmark, keyword, QueryError::NO_BOOKMARK_NAME);
        break;
      default: ParseGroupScope();
    }
    // Restored before the bracket is passed, so the listener is told of the bracket in the outer
    // scope.
    scope_ = std::move(outer);
    Skip(TokenKind::CLOSE_BRACKET);
  }

  // Sets the scope's type, and answers its keyword in full.
  const char* ReadScopeKeyword() {
    Next(LEX_SCOPE_KEYWORD, TokenRole::SCOPE_KEYWORD);
    Expect(TokenKind::WORD, QueryError::NO_SCOPE_KEYWORD);
    const std::string_view typed = state_.TokenText();
    for (const auto& [id, type] : SCOPE_KEYWORDS) {
      const char* keyword = LoadCachedString(id);
      // Compares only as many characters as were typed, which lets a shortened keyword match.
      if (CompareTextsNoCase(typed, keyword, typed.size()) != 0) continue;
      scope_.type = type;
      return keyword;
    }
    Refuse(QueryError::NO_SCOPE_KEYWORD);
  }

  // Stays on the name, so the caller can look it up and store the ID in the scope before the
  // listener is told of the token.
  std::string ReadName(TokenRole role, QueryError missing) {
    Next(LEX_NAME, role);
    Expect(TokenKind::WORD, missing);
    std::string name = RemoveQueryLiterals(state_.TokenText(), false);
    // Too long a name fails the whole call rather than ending the parse as a syntax error.
    if (name.size() > MAX_KEPT_TEXT) Fail(CLIENT_ERR_NO_MEMORY);
    return name;
  }

  // Passes the colon that may follow a name, and answers whether a sub-query follows.
  bool OpenSubQuery(QueryError neither) {
    // True for "[Field Author: x]", false for "[Field Author]" and "[Field Author:]".
    if (!Skip(TokenKind::COLON)) Expect(TokenKind::CLOSE_BRACKET, neither);
    return !At(TokenKind::CLOSE_BRACKET);
  }

  size_t ParseSubQuery() {
    const size_t terms = ParseAndList(TokenKind::CLOSE_BRACKET);
    // A scope with a sub-query has to be closed, unlike parentheses.
    Expect(TokenKind::CLOSE_BRACKET, QueryError::NO_TERM_IN_SCOPE);
    return terms;
  }

  void ParseLevelScope(QueryScope outer_type) {
    scope_.level_name = ReadName(TokenRole::LEVEL_NAME, QueryError::NO_LEVEL_NAME);
    scope_.units_name = scope_.level_name;
    const std::optional<uint32_t> level = catalog_.FindLevel(scope_.level_name);
    if (!level) Refuse(QueryError::UNKNOWN_LEVEL);
    // Must be set before the next token is read, as the listener takes the level's ID from the
    // scope.
    scope_.level = *level;
    Next(LEX_NAME);

    const bool has_headings = At(TokenKind::SLASH);
    if (has_headings) ParseHeadings();
    // Once the name is complete, errors in the sub-query are judged by the outer kind of scope.
    if (At(TokenKind::COLON) || At(TokenKind::CLOSE_BRACKET)) scope_.type = outer_type;

    if (OpenSubQuery(has_headings ? QueryError::AFTER_HEADING : QueryError::AFTER_LEVEL_NAME)) {
      const size_t terms = ParseSubQuery();
      if (has_headings) {
        Produce(QN_AND);
      } else if (terms == 1 && scope_.level != 0) {
        // With a nonzero level, a sub-query of cat gives cat, QN_SCOPE, while cat dog gives cat,
        // dog, QN_SCOPED_AND.
        Produce(QN_SCOPE, scope_.level);  // Between several terms, the operators carry the level.
      }
    } else if (!has_headings) {
      if (scope_.level == 0) Refuse(QueryError::LEVEL_NOT_INDEXED);
      Produce(QN_LEVEL, scope_.level);
    }
  }

  void ParseHeadings() {
    ReadHeading();
    Next(LEX_NAME);
    while (At(TokenKind::COMMA)) {
      // Each heading after a comma belongs to the next lower level, so "/One,Two" gives the text
      // One, the text Two one level down, then AND. The scope stays at the lowest level reached
      // for the sub-query.
      scope_.level = catalog_.LevelBelow(scope_.level);
      if (scope_.level != 0) scope_.units_name = catalog_.LevelName(scope_.level).value_or("");
      ReadHeading();
      Produce(QN_AND);
      Next(LEX_NAME);
    }
  }

  void ReadHeading() {
    // Level 0 is also what LevelBelow leaves when there is nothing further down, so one heading
    // too many ends here.
    if (scope_.level == 0) Refuse(QueryError::LEVEL_WITHOUT_HEADINGS);
    // Marks the slash or comma, which is still the current token and is reported by the next call.
    state_.role = TokenRole::BEFORE_HEADING;
    Next(LEX_NAME, TokenRole::HEADING);
    Expect(TokenKind::WORD, QueryError::NO_HEADING);
    Produce(QN_TEXT, scope_.level);
  }

  void ParseItemScope(ItemKind kind, QueryError missing, QueryError unknown) {
    scope_.item_name = ReadName(TokenRole::ITEM_NAME, missing);
    const std::optional<uint32_t> item = catalog_.FindItem(kind, scope_.item_name);
    if (!item) Refuse(unknown);
    scope_.item = *item;
    Next(LEX_NAME);
    if (!OpenSubQuery(QueryError::AFTER_NAME)) return Produce(QN_FIELD, scope_.item);
    // Needs no node of its own, as each word carries the scope's item in its value.
    ParseSubQuery();
  }

  void ParseGroupScope() {
    scope_.group_name = ReadName(TokenRole::GROUP_NAME, QueryError::NO_GROUP_NAME);
    Next(LEX_NAME);
    const bool has_sub_query = OpenSubQuery(QueryError::AFTER_NAME);
    // The group goes first as an operand, and the sub-query is then joined to it by AND.
    Produce(QN_FIELD_PATTERN);
    if (!has_sub_query) return;
    ParseSubQuery();
    ProduceOperator(QN_AND, QN_SCOPED_AND);
  }

  // A built-in item has no name of its own, so it goes by the scope's keyword.
  void EnterBuiltInItem(uint32_t item, const char* keyword) {
    scope_.item = item;
    scope_.item_name = keyword;
  }

  void ParseNoteScope(uint32_t item, const char* keyword) {
    EnterBuiltInItem(item, keyword);
    // The colon is optional after this keyword, so the mask knows both the colon and the first
    // token of a query.
    Next(LEX_AFTER_NOTE);
    Skip(TokenKind::COLON);
    if (At(TokenKind::CLOSE_BRACKET)) return Produce(QN_FIELD, item);
    ParseSubQuery();
  }

  void ParseNameScope(uint32_t item, const char* keyword, QueryError missing) {
    EnterBuiltInItem(item, keyword);
    Next(LEX_NAME);
    // Keeps the name mask after the colon; the usual one would end the name at its first blank.
    Skip(TokenKind::COLON, LEX_NAME);
    if (At(TokenKind::CLOSE_BRACKET)) return Produce(QN_FIELD, item);
    Expect(TokenKind::WORD, missing);
    ParseWord(QN_WORD);
  }

  // Declared before pattern_rule_, whose initializer reads it.
  Catalog& catalog_;
  // Where a query word holds a wildcard, the words that it stands for do.
  const WordRule pattern_rule_ = catalog_.Characters().word_rule.WithWildcards(WILDCARDS);
  QueryListener& listener_;
  QueryParseState state_;
  // Refers into state_, so changes to the scope show at once in what the listener is given. It
  // must be declared after state_.
  ScopeState& scope_ = state_.scope;
  int depth_ = 0;
  size_t produced_ = 0;
};

}  // namespace

QueryParseState ParseQuery(Catalog& catalog, std::string_view query, QueryListener& listener) {
  return QueryParser(catalog, query, listener).Run();
}

}  // namespace kestrune::client
