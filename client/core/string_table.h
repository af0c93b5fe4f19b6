// The library's texts that a translation would replace: the query language's keywords and prompts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrune::client {

enum StringId : uint32_t {
  STRING_NOTE = 156,
  STRING_POPUP = 157,
  STRING_LEVEL = 158,
  STRING_FIELD = 159,
  STRING_HIGHLIGHTER = 160,
  STRING_GROUP = 161,
  STRING_JUMP = 162,
  STRING_BOOKMARK = 163,
  STRING_AND = 164,
  STRING_OR = 165,
  STRING_XOR = 166,
  STRING_NOT = 167,
  STRING_FIRST_PROMPT = 200,  // For an empty query. That of parse error n is n further on.
};

// The text of that number, or a warning when there is none. The table is compiled in, so a text
// costs one index and stays valid for as long as the library is loaded.
const char* LoadCachedString(uint32_t id);

// Orders two texts by at most `length` of their characters, taking a to z as equal to A to Z. For
// the keywords, whose case does not depend on an infobase's language.
int CompareTextsNoCase(std::string_view a, std::string_view b, size_t length = SIZE_MAX);

}  // namespace kestrune::client
