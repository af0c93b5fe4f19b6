// Cuts query text into tokens. What ends a word depends on where the parser stands, so it names a
// mask for each token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/protocol/word_rule.h"

namespace kestrune::client {

// The bits of a mask. A character whose class is in the mask ends a word and is a token itself.
enum QueryClass : uint32_t {
  QUERY_BLANK = 0x1,
  QUERY_BRACKET = 0x2,
  QUERY_PARENTHESIS = 0x4,
  QUERY_COMPARISON = 0x8,
  QUERY_OPERATOR = 0x10,
  QUERY_DOUBLE_QUOTE = 0x20,
  QUERY_SLASH = 0x40,
  QUERY_COMMA = 0x80,
  QUERY_COLON = 0x100,
  QUERY_AT = 0x200,
  QUERY_WILDCARD = 0x400,
  QUERY_END = 0x2000,

  LEX_LOCALE_WORDS = 0x4000,  // Cut words as the index does.
  LEX_KEYWORDS = 0x8000,      // Know the operators by their names.
};

constexpr uint32_t LEX_SYMBOLS = QUERY_END | QUERY_BLANK | QUERY_BRACKET | QUERY_PARENTHESIS |
                                 QUERY_COMPARISON | QUERY_OPERATOR | QUERY_DOUBLE_QUOTE;
constexpr uint32_t LEX_ORDINARY = LEX_SYMBOLS | LEX_KEYWORDS;
constexpr uint32_t LEX_NAME = QUERY_END | QUERY_BRACKET | QUERY_SLASH | QUERY_COMMA | QUERY_COLON;
constexpr uint32_t LEX_SCOPE_KEYWORD = LEX_NAME | QUERY_BLANK;
constexpr uint32_t LEX_AFTER_NOTE = LEX_ORDINARY | QUERY_COLON;
constexpr uint32_t LEX_IN_PHRASE = LEX_SYMBOLS | LEX_LOCALE_WORDS;
constexpr uint32_t LEX_AFTER_PHRASE = LEX_ORDINARY | QUERY_SLASH | QUERY_AT;

constexpr char SINGLE_QUOTE = '\'';

// 0 for a character of words.
uint32_t QueryClassOf(char c);

enum class TokenKind {
  START,  // Before the first token.
  WORD,
  OPEN_BRACKET,
  CLOSE_BRACKET,
  DOUBLE_QUOTE,
  SLASH,
  AT,
  COLON,
  COMMA,
  AND,
  OR,
  XOR,
  NOT,
  EQUAL,
  NOT_EQUAL,
  LESS,
  LESS_EQUAL,
  GREATER,
  GREATER_EQUAL,
  OPEN_PARENTHESIS,
  CLOSE_PARENTHESIS,
  CHARACTER,  // In a phrase, one that belongs to no word.
  END,
};

struct QueryToken {
  TokenKind kind = TokenKind::START;
  size_t blanks_begin = 0, begin = 0, end = 0;  // Offsets in the query.
};

// The token that follows the offset `from`. A word in single quotes keeps them.
QueryToken LexQueryToken(std::string_view query, size_t from, uint32_t mask,
                         const protocol::WordRule& word_rule);

}  // namespace kestrune::client
