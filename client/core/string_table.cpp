/*
 * Supplies the fixed texts of the query language, its keywords and prompts, by numeric ID, and
 * compares texts without regard to ASCII case. The texts are constants, so the pointers stay valid
 * and must not be freed.
 */
#include "client/core/string_table.h"

#include <iterator>

#include "platform/system/ascii.h"

namespace kestrune::client {
namespace {

// A text's position is its ID less STRING_NOTE, so the order must follow that of the IDs. The
// assertion below checks only the number of entries.
constexpr const char* KEYWORDS[] = {
    "Note", "Popup",    "Level", "Field", "Highlighter", "Group",
    "Jump", "Bookmark", "and",   "or",    "xor",         "not",
};
static_assert(STRING_NOTE + std::size(KEYWORDS) == STRING_NOT + 1);

// "%s" stands for the name concerned.
constexpr const char* PROMPTS[] = {
    "Enter a word or ' [ ' to begin query",
    "Unexpected end of query",
    "Enter the Level name",
    "Enter the Field name",
    "Enter the Highlighter name",
    "Enter the Group name",
    "Enter the Jump Destination name",
    "Enter the Bookmark name",
    "Level \"%s\" not found in Raraduzi",
    "Field \"%s\" not found in Raraduzi",
    "Highlighter \"%s\" not found in Raraduzi",
    "Level \"%s\" is not indexed",
    "Level \"%s\" has no headings",
    "Enter a heading",
    "Enter ' / ' for heading, ' : ' to continue query or ' ] ' to end scope",
    "Enter ' , ' for next heading, ' : ' to continue query or ' ] ' to end scope",
    "Enter ' : ' to continue query or ' ] ' to end scope",
    "Enter a word",
    "Enter another word or enter a \" to end phrase",
    "Enter the proximity distance",
    "Which scope: Level, Field, Highlighter, Note, Popup or Group",
    "Enter a word, [scope], \"phrase\", (query), or =, <>, <, >, <=, >=",
    "Enter a word, [scope], \"phrase\", (query), or =, <>, <, >, <=, >=",
    "The query is too long or nested too deeply",
};

constexpr char NO_SUCH_TEXT[] =
    "Warning!  System resources dangerously low.  Close another application and try again.";

}  // namespace

const char* LoadCachedString(uint32_t id) {
  // The subtraction is unsigned: an ID below the first one wraps to a huge number and fails the
  // test, so one comparison covers both ends.
  if (id - STRING_NOTE < std::size(KEYWORDS)) return KEYWORDS[id - STRING_NOTE];
  if (id - STRING_FIRST_PROMPT < std::size(PROMPTS)) return PROMPTS[id - STRING_FIRST_PROMPT];
  // An unknown ID gives this text, so the result is never null.
  return NO_SUCH_TEXT;
}

int CompareTextsNoCase(std::string_view a, std::string_view b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    // A text that ends first sorts first. "Note" and "notes" give -1 for a length of 5, but 0 for
    // 4.
    if (i == a.size() || i == b.size()) return (i < a.size()) - (i < b.size());
    // Compared as unsigned bytes, so characters from 0x80 up sort after ASCII even where char is
    // signed.
    if (const int order = uint8_t(LowerAscii(a[i])) - uint8_t(LowerAscii(b[i]))) return order;
  }
  return 0;
}

}  // namespace kestrune::client
