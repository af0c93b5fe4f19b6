// The English locale library: fifteen tables for Windows-1252, as data resources named
// ENU_10_<table>. It holds no code. docs/content-format.md says how the engine reads them.
#include <array>
#include <cstdint>
#include <string_view>

#include "locale/frequent_words.h"
#include "locale/table_builders.h"
#include "platform/system/module.h"

namespace kestrune::locale {
namespace {

// The second letter of an expansion, the primary weight, the secondary weight, 0.
using SortEntry = std::array<uint16_t, 4>;
// The class bits, and the neighbours among which the byte belongs to a word (see word_rule.h).
using CharClassEntry = std::array<uint16_t, 6>;

// This sign and DIVISION_SIGN lie among the accented letters, so the functions below have to leave
// them out by name.
constexpr uint8_t MULTIPLICATION_SIGN = 215;
constexpr uint8_t SHARP_S = 223;
constexpr uint8_t FIRST_ACCENTED_CAPITAL = 192;
constexpr uint8_t FIRST_ACCENTED_SMALL = 224;
constexpr uint8_t AE_LIGATURE = 230;
constexpr uint8_t DIVISION_SIGN = 247;

// A small letter is 32 above its capital, in ASCII and among the accented letters alike: 65 gives
// 97, and 201 gives 233. Without its exception the multiplication sign, 215, would become 247, the
// division sign. SHARP_S is below the small letters but is no capital, so it stays as it is.
constexpr uint8_t Lower(uint8_t byte) {
  const bool accented = byte >= FIRST_ACCENTED_CAPITAL && byte < SHARP_S;
  const bool capital = (byte >= 'A' && byte <= 'Z') || (accented && byte != MULTIPLICATION_SIGN);
  return capital ? byte + ('a' - 'A') : byte;
}

constexpr bool IsLetter(uint8_t byte) {
  if (byte == MULTIPLICATION_SIGN || byte == DIVISION_SIGN) return false;
  return byte >= FIRST_ACCENTED_CAPITAL || (Lower(byte) >= 'a' && Lower(byte) <= 'z');
}

constexpr std::array<uint16_t, 1> CaseRow(uint8_t byte) { return {Lower(byte)}; }

// Secondary weights.
enum Accent : uint16_t {
  CONTRACTION = 0,
  PLAIN = 1,
  ICELANDIC = 2,
  EXPANSION = 3,
  ACUTE = 4,
  GRAVE = 5,
  CIRCUMFLEX = 7,
  DIAERESIS = 8,
  TILDE = 9,
  RING = 10,
  STROKE = 11,
  CEDILLA = 12,
};

constexpr uint16_t LOWEST_PRIMARY = 32;

// The bytes from FIRST_ACCENTED_SMALL on.
constexpr std::string_view BASE_LETTERS = "aaaaaaaceeeeiiiidnooooo/ouuuuyty";
// Runs side by side with BASE_LETTERS: byte 231 has index 7 in both, a "c" with CEDILLA. The
// entries for 230 and 247 only hold their places, as SortRow deals with those bytes before it
// looks here.
constexpr std::array<Accent, 32> ACCENTS = {
    GRAVE,     ACUTE, CIRCUMFLEX, TILDE,      DIAERESIS,  RING,  EXPANSION,  CEDILLA,
    GRAVE,     ACUTE, CIRCUMFLEX, DIAERESIS,  GRAVE,      ACUTE, CIRCUMFLEX, DIAERESIS,
    ICELANDIC, TILDE, GRAVE,      ACUTE,      CIRCUMFLEX, TILDE, DIAERESIS,  PLAIN,
    STROKE,    GRAVE, ACUTE,      CIRCUMFLEX, DIAERESIS,  ACUTE, ICELANDIC,  DIAERESIS};

// Signs keep their order around the letters, whose weights are their own codes. These are the
// weights at which the later runs of signs begin.
constexpr uint16_t BRACKET_PRIMARY = 123;
// The runs must not overlap. '[' to '^' take 123 to 126, '_' and '`' take 128 and 129, and '{' to
// byte 191 take 130 to 198, just below the two signs at 199 and 200.
constexpr uint16_t UNDERSCORE_PRIMARY = 128;
constexpr uint16_t BRACE_PRIMARY = 130;
constexpr uint16_t MULTIPLICATION_PRIMARY = 199;
constexpr uint16_t DIVISION_PRIMARY = 200;

// The primary weight of a character without an accent.
constexpr uint16_t PlainPrimary(uint8_t byte) {
  if (byte == 0) return 0;
  // Byte 1 gets 32, the lowest weight, and '@' gets 95, which is still below 'a' at 97.
  if (byte <= '@') return byte - 1 + LOWEST_PRIMARY;
  if (byte <= '^') return byte - '[' + BRACKET_PRIMARY;
  if (byte <= '`') return byte - '_' + UNDERSCORE_PRIMARY;
  if (byte <= 'z') return byte;
  if (byte < FIRST_ACCENTED_CAPITAL) return byte - '{' + BRACE_PRIMARY;
  // SortRow passes no accented letter on, so only the two signs come this far.
  return byte == MULTIPLICATION_SIGN ? MULTIPLICATION_PRIMARY : DIVISION_PRIMARY;
}

// Both cases get the same row, because the byte is lowered first. Byte 201 becomes 233, whose
// index is 9, and gives {0, 'e', ACUTE, 0}.
constexpr SortEntry SortRow(uint8_t any_case) {
  const uint8_t byte = Lower(any_case);
  if (byte == AE_LIGATURE) return {'e', 'a', EXPANSION, 0};
  // Must come before the next test: 223 is below FIRST_ACCENTED_SMALL and would be taken for a
  // sign.
  if (byte == SHARP_S) return {'s', 's', EXPANSION, 0};
  if (byte < FIRST_ACCENTED_SMALL || byte == DIVISION_SIGN) {
    return {0, PlainPrimary(byte), PLAIN, 0};
  }
  const size_t index = byte - FIRST_ACCENTED_SMALL;
  return {0, static_cast<uint16_t>(BASE_LETTERS[index]), ACCENTS[index], 0};
}

constexpr CharClassEntry ClassRow(uint8_t byte) {
  // The bits are added up: a letter's row begins with 5, a digit's with 3, and a sign's with 1.
  constexpr uint16_t ANY = 1, DIGIT = 2, LETTER = 4;
  if (IsLetter(byte)) return {ANY | LETTER, ANY, 0, 0, 0, 0};
  if (byte >= '0' && byte <= '9') return {ANY | DIGIT, ANY, 0, 0, 0, 0};
  // A comma or a full stop accepts digits and letters as neighbours, 2 + 4 = 6, where the
  // apostrophe below accepts only letters.
  if (byte == ',' || byte == '.') return {ANY, 0, DIGIT | LETTER, DIGIT | LETTER, DIGIT, 0};
  if (byte == '\'') return {ANY, 0, LETTER, LETTER, 0, 0};
  if (byte == '-') return {ANY, DIGIT, 0, 0, DIGIT, 0};
  return {ANY, 0, 0, 0, 0, 0};
}

constexpr size_t SYMBOL_COUNT = 259;  // The bytes, and three markers.

// The literal code of each symbol: frequent bytes first, then the rest.
consteval std::array<uint16_t, SYMBOL_COUNT> LiteralCodes() {
  using namespace std::string_view_literals;
  // The "sv" ending is needed: the text contains a NUL, at which a view made from a plain literal
  // would end.
  constexpr std::string_view BY_FREQUENCY =
      " etaoinsrh\0ldcumfpgwyb,.vk\t\x14\x01\x10\x02-'\"TAISxCM:;10PHB2WjDRELNFOGqz()J3?\n"sv;
  // 0 means that a symbol has no code yet, so the codes begin at 1: the space gets 1 and "e" gets
  // 2. No byte may stand in the list twice, or its first code would be lost.
  std::array<uint16_t, SYMBOL_COUNT> codes{};
  uint16_t next = 1;
  for (const uint8_t byte : BY_FREQUENCY) codes[byte] = next++;
  // The rest follow in the order of their numbers. The three markers come after the bytes, so they
  // get the last codes, 257 to 259.
  for (uint16_t& code : codes) {
    if (code == 0) code = next++;
  }
  return codes;
}

// Each item ends with a bar, the last one too, here and in the lists below.
constexpr std::string_view LONG_MONTHS =
    "january|february|march|april|may|june|july|august|september|october|november|december|";
constexpr std::string_view SHORT_MONTHS = "jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec|";
constexpr std::string_view DATE_PICTURES =
    "m-d-y|mm-dd-yy|m/d/y|mm/dd/yy|m-yy|m/yy|Mmm d, yyyy|Mmmm d, yyyy|d Mmm, yyyy|d Mmmm, yyyy|"
    "d Mmm yyyy|d Mmmm yyyy|d of Mmmm, yyyy|dMMMyyyy|dMMMyy|yyyy|yyyy/mm/dd|yyyy Mmm d|"
    "yyyy Mmmm d|yyyyMMMdd|";
constexpr std::string_view TIME_PICTURES =
    "h:mm|h:mm:ss|H:mm|H:mm:ss|hh:mm|hh:mm:ss|HH:mm|HH:mm:ss|";
constexpr std::string_view INTEGER_PICTURES = ",|()|(,)|";
constexpr std::string_view NUMBER_PICTURES =
    ".|.0|,.|,.0|(.)|(.0)|(,.)|(,.0)|$,.2|($,.2)|.%|.0%|(.%)|(.0%)|.e|,.e|";
constexpr std::string_view FIRST_NAMES = "Owner|Guest|Shadow|Normal Level|";

}  // namespace

// The bytes get a constant of their own, because the resource only points to them and they must
// live as long as it does. The table is taken as "..." since its braces may contain commas. extern
// "C" and the visibility keep the name plain and exported, so that it can be looked up as
// ENU_10_SORT, for example.
#define LOCALE_TABLE(NAME, ...)                                                            \
  static constexpr auto NAME##_BYTES = __VA_ARGS__;                                        \
  extern "C" [[gnu::visibility("default")]] const platform::DataResource ENU_10_##NAME = { \
      NAME##_BYTES.data(), NAME##_BYTES.size()}

LOCALE_TABLE(SORT, Rows(SortRow));
LOCALE_TABLE(UPPER2LOWER, Rows(CaseRow));
LOCALE_TABLE(CHARVALUES, Numbers<10>({',', '.', '%', ':', ':', 0, '$', 0, 0, 0}));
LOCALE_TABLE(AMPM, Numbers<8>({'a', 'm', 0, 0, 'p', 'm', 0, 0}));
// Built from the same constants as the rows of SORT, so a change to a weight reaches both tables.
LOCALE_TABLE(RANKVALUES, Numbers<4>({LOWEST_PRIMARY, EXPANSION, CONTRACTION, PLAIN}));
LOCALE_TABLE(LONGMONTHNAMES, List<LONG_MONTHS>());
LOCALE_TABLE(SHORTMONTHNAMES, List<SHORT_MONTHS>());
LOCALE_TABLE(DATEPICTURESTRINGS, List<DATE_PICTURES>());
LOCALE_TABLE(TIMEPICTURESTRINGS, List<TIME_PICTURES>());
LOCALE_TABLE(LONGPICTURESTRINGS, List<INTEGER_PICTURES>());
LOCALE_TABLE(DOUBLEPICTURESTRINGS, List<NUMBER_PICTURES>());

LOCALE_TABLE(INDEX, Rows(ClassRow));
// These words are separated by spaces, not bars, so the separator is given.
LOCALE_TABLE(GOWORDS, List<FREQUENT_WORDS>(' '));
LOCALE_TABLE(SECURITY, List<FIRST_NAMES>());
LOCALE_TABLE(LITERAL, Numbers(LiteralCodes()));

}  // namespace kestrune::locale
