// The shapes of the built-in font, drawn here to be edited here.
#include "platform/graphics/glyphs.h"

#include <algorithm>
#include <string>

#include "platform/system/ascii.h"
#include "platform/system/code_page.h"

namespace kestrune::platform {
namespace {

// Characters side by side, a blank between their shapes: seven rows above the baseline, two below.
struct Sheet {
  // In UTF-8, and in the same order as the shapes; AddSheet pairs them by position.
  std::string_view characters;
  // The rows of one shape must be equally wide, since each row sets the width again. A sheet may
  // leave out the two rows below the baseline, which then stay blank.
  std::string_view shapes;
};

// Row 3, so a sheet fills rows 3 to 9 above the baseline and 10 and 11 below it. Rows 0 to 2 stay
// free for the marks on capitals.
constexpr int FIRST_SHEET_ROW = FONT_ASCENT - 7;

constexpr Sheet SHEETS[] = {
    {"ABCDEFGHIJKLM", R"(
.###. ####. .###. ####. ##### ##### .###. #...# ### ...# #...# #... #...#
#...# #...# #...# #...# #.... #.... #...# #...# .#. ...# #..#. #... ##.##
#...# #...# #.... #...# #.... #.... #.... #...# .#. ...# #.#.. #... #.#.#
##### ####. #.... #...# ####. ####. #.### ##### .#. ...# ##... #... #.#.#
#...# #...# #.... #...# #.... #.... #...# #...# .#. ...# #.#.. #... #...#
#...# #...# #...# #...# #.... #.... #...# #...# .#. #..# #..#. #... #...#
#...# ####. .###. ####. ##### #.... .#### #...# ### .##. #...# #### #...#)"},
    {"NOPQRSTUVWXYZ", R"(
#...# .###. ####. .###. ####. .###. ##### #...# #...# #.....# #...# #...# #####
##..# #...# #...# #...# #...# #...# ..#.. #...# #...# #.....# #...# #...# ....#
##..# #...# #...# #...# #...# #.... ..#.. #...# #...# #..#..# .#.#. .#.#. ...#.
#.#.# #...# ####. #...# ####. .###. ..#.. #...# .#.#. #..#..# ..#.. ..#.. ..#..
#..## #...# #.... #.#.# #.#.. ....# ..#.. #...# .#.#. #.#.#.# .#.#. ..#.. .#...
#..## #...# #.... #..#. #..#. #...# ..#.. #...# ..#.. .#...#. #...# ..#.. #....
#...# .###. #.... .##.# #...# .###. ..#.. .###. ..#.. .#...#. #...# ..#.. #####)"},
    {"abcdefghijklm", R"(
.... #... .... ...# .... .## .... #... # .# #... # .....
.... #... .... ...# .... #.. .... #... . .. #... # .....
.##. ###. .### .### .##. ### .### ###. # .# #..# # ####.
...# #..# #... #..# #..# #.. #..# #..# # .# #.#. # #.#.#
.### #..# #... #..# #### #.. #..# #..# # .# ##.. # #.#.#
#..# #..# #... #..# #... #.. #..# #..# # .# #.#. # #.#.#
.### ###. .### .### .### #.. .### #..# # .# #..# # #.#.#
.... .... .... .... .... ... ...# .... . .# .... . .....
.... .... .... .... .... ... .##. .... . #. .... . .....)"},
    {"nopqrstuvwxyz", R"(
.... .... .... .... ... .... .#. .... ..... ..... ..... .... ....
.... .... .... .... ... .... .#. .... ..... ..... ..... .... ....
###. .##. ###. .### #.# .### ### #..# #...# #...# #...# #..# ####
#..# #..# #..# #..# ##. #... .#. #..# #...# #.#.# .#.#. #..# ...#
#..# #..# #..# #..# #.. .##. .#. #..# .#.#. #.#.# ..#.. #..# .##.
#..# #..# #..# #..# #.. ...# .#. #..# .#.#. #.#.# .#.#. #..# #...
#..# .##. ###. .### #.. ###. ..# .### ..#.. .#.#. #...# .### ####
.... .... #... ...# ... .... ... .... ..... ..... ..... ...# ....
.... .... #... ...# ... .... ... .... ..... ..... ..... .##. ....)"},
    {"0123456789 !\"#$%", R"(
.###. ..#.. .###. .###. ...#. ##### ..##. ##### .###. .###. .. # #.# .#.#. ..#.. ##..#
#...# .##.. #...# #...# ..##. #.... .#... ....# #...# #...# .. # #.# .#.#. .#### ##..#
#...# ..#.. ....# ....# .#.#. ####. #.... ...#. #...# #...# .. # ... ##### #.#.. ...#.
#...# ..#.. ...#. ..##. #..#. ....# ####. ..#.. .###. .#### .. # ... .#.#. .###. ..#..
#...# ..#.. ..#.. ....# ##### ....# #...# ..#.. #...# ....# .. # ... ##### ..#.# .#...
#...# ..#.. .#... #...# ...#. #...# #...# .#... #...# ...#. .. . ... .#.#. ####. #..##
.###. .###. ##### .###. ...#. .###. .###. .#... .###. .##.. .. # ... .#.#. ..#.. #..##)"},
    {"&'()*+,-./:;<=>?@", R"(
.##.. # ..# #.. ..... ..... .. .... . ..# . .. .... .... .... .###. .####.
#..#. # .#. .#. #.#.# ..#.. .. .... . ..# . .. ...# .... #... #...# #....#
#.#.. . #.. ..# .###. ..#.. .. .... . .#. # .# .##. #### .##. ....# #..###
.#... . #.. ..# #.#.# ##### .. .... . .#. . .. #... .... ...# ...#. #.#..#
#.#.# . #.. ..# ..... ..#.. .. #### . .#. . .. .##. #### .##. ..#.. #..###
#..#. . #.. ..# ..... ..#.. .. .... . #.. . .. ...# .... #... ..... #.....
.##.# . .#. .#. ..... ..... .# .... # #.. # .# .... .... .... ..#.. .####.
..... . ..# #.. ..... ..... #. .... . ... . #. .... .... .... ..... ......)"},
    {"[\\]^_`{|}~ßøØÞþðÐ\x7F", R"(
## #.. ## ..#.. ..... #. ..# # #.. ..... .##. ..... .###. #... #... .#.# .###.. .....
#. #.. .# .#.#. ..... .# .#. # .#. ..... #..# ..... #..## ###. #... ..#. .#..#. #####
#. .#. .# #...# ..... .. .#. # .#. .#... #..# .###. #.#.# #..# ###. .#.# .#...# #...#
#. .#. .# ..... ..... .. #.. # ..# #.#.# #.#. #..## #.#.# #..# #..# .### ###..# #...#
#. .#. .# ..... ..... .. .#. # .#. ...#. #..# #.#.# #.#.# #..# #..# #..# .#...# #...#
#. ..# .# ..... ..... .. .#. # .#. ..... #..# ##..# ##..# ###. #..# #..# .#..#. #...#
#. ..# .# ..... ..... .. .#. # .#. ..... #.#. .###. .###. #... ###. .##. .###.. #####
## ... ## ..... ##### .. ..# # #.. ..... .... ..... ..... .... #... .... ...... .....)"},
    {"€£¥¢§¶°±×÷·•«»¿¡µ†¬¤", R"(
..### ..##. #...# .... .### .#### .#. ..#.. ..... ..... . ... ..... ..... ..#.. # .... .#. .... .....
.#... .#..# .#.#. ..#. #... ###.# #.# ..#.. #...# ..#.. . ... ..... ..... ..... . .... ### .... #...#
####. .#... ..#.. .### .##. ###.# .#. ##### .#.#. ..... . ### ..#.# #.#.. ..#.. # #..# .#. .... .###.
.#... ###.. ##### #.#. #..# .##.# ... ..#.. ..#.. ##### # ### .#.#. .#.#. .#... # #..# .#. #### .#.#.
####. .#... ..#.. #.#. .##. ..#.# ... ..#.. .#.#. ..... . ### #.#.. ..#.# #.... # #..# .#. ...# .###.
.#... .#... ##### .### ...# ..#.# ... ..... #...# ..#.. . ... .#.#. .#.#. #...# # #..# .#. .... #...#
..### ##### ..#.. ..#. ###. ..#.# ... ##### ..... ..... . ... ..#.# #.#.. .###. # ###. .#. .... .....
..... ..... ..... .... .... ..... ... ..... ..... ..... . ... ..... ..... ..... . #... ... .... .....)"},
};

// A mark over letters: two rows, and pairs of a marked letter and its plain one.
struct Accent {
  // Both rows are equally wide, with a line break between them from which WithMark learns the
  // width.
  std::string_view shape;
  // The marked letter comes first, as in "ÀA". The plain one must have its shape in a sheet
  // already.
  std::string_view pairs;
};

constexpr Accent ACCENTS[] = {
    {"#..\n.#.", "ÀAÈEÌIÒOÙUàaèeìiòoùu"},
    {"..#\n.#.", "ÁAÉEÍIÓOÚUÝYáaéeíióoúuýy"},
    {".#.\n#.#", "ÂAÊEÎIÔOÛUâaêeîiôoûu"},
    {"...\n#.#", "ÄAËEÏIÖOÜUŸYäaëeïiöoüuÿy"},
    {".#.#\n#.#.", "ÃAÑNÕOãañnõo"},
    {"#.#\n.#.", "ŠSŽZšsžz"},
    {"###\n###", "ÅAåa"},
};
// Kept apart from the others because it hangs below the baseline, in rows 10 and 11, under
// capitals and small letters alike.
constexpr Accent CEDILLA = {".#.\n##.", "ÇCçc"};

// Characters made of others: each word is a character, then what is drawn for it.
constexpr std::string_view SPELLINGS =
    "ÆAE æae ŒOE œoe ‘' ’' ‚, “\" ”\" „,, ‹< ›> –- —-- …... ‡†† ‰%o ™TM ©(c) ®(R) ƒf ˆ^ ˜~ ´' ¨\" "
    "¸, ¯- ¦| ªa ºo ¹1 ²2 ³3 ¼1/4 ½1/2 ¾3/4 \u00AD-";

// The code under which the sheets hold the box that GlyphOf shows for characters without a shape.
constexpr uint8_t EMPTY_BOX = 0x7F;
constexpr uint8_t NO_BREAK_SPACE = 0xA0;

using Glyphs = std::array<Glyph, 256>;

// The leftmost dot becomes the lowest bit: "#.." gives 1 and "..#" gives 4. A row may have at most
// 16 dots, the bits of the result.
uint16_t Dots(std::string_view row) {
  uint16_t dots = 0;
  for (size_t column = 0; column < row.size(); ++column) dots |= (row[column] == '#') << column;
  return dots;
}

// Reads the sheet line by line, and takes from each line one row of every character in turn.
void AddSheet(Glyphs& glyphs, const Sheet& sheet) {
  const std::string characters = FromUtf8(sheet.characters);
  // The raw strings open with a line break, which would otherwise count as an empty first row and
  // push the shapes down.
  std::string_view rows = Trim(sheet.shapes);
  for (int y = FIRST_SHEET_ROW; !rows.empty(); ++y) {
    std::string_view row = TakeUntil(rows, '\n');
    // Unsigned, because the characters above 127 would be negative indices where char is signed.
    for (const uint8_t character : characters) {
      const std::string_view shape = TakeUntil(row, ' ');
      glyphs[character].width = static_cast<int>(shape.size());
      glyphs[character].rows[y] = Dots(shape);
    }
  }
}

// Works on a copy of the plain letter, so that the letter itself stays unmarked. The result is as
// wide as the wider of the two, with the narrower one centred.
Glyph WithMark(Glyph glyph, std::string_view shape, int top) {
  const int mark_width = static_cast<int>(shape.find('\n'));
  const int width = std::max(glyph.width, mark_width);
  // An "i" is 1 dot wide and its mark 3, so the letter moves (3 - 1) / 2 = 1 dot to the right,
  // under the middle of the mark.
  for (uint16_t& row : glyph.rows) row <<= (width - glyph.width) / 2;
  for (int y = top; !shape.empty(); ++y) {
    // The mark replaces the row instead of joining it, which removes the dot of an "i" in row 3.
    // Where the spare dots are odd in number, the mark leans right: 3 dots over 4 start at column
    // 1.
    glyph.rows[y] = Dots(TakeUntil(shape, '\n')) << (width - mark_width + 1) / 2;
  }
  glyph.width = width;
  return glyph;
}

void AddAccent(Glyphs& glyphs, const Accent& accent, int row_on_capital, int row_on_small) {
  const std::string pairs = FromUtf8(accent.pairs);
  for (size_t i = 0; i < pairs.size(); i += 2) {
    const char plain = pairs[i + 1];
    // Capitals reach up to row 3, so their marks take rows 0 and 1. Most small letters start at
    // row 5, and theirs take rows 2 and 3.
    glyphs[static_cast<uint8_t>(pairs[i])] = WithMark(
        glyphs[plain], accent.shape, plain == UpperAscii(plain) ? row_on_capital : row_on_small);
  }
}

// Draws the parts from left to right into one glyph, a blank column between them. The parts must
// have their shapes by now, and together fit into the 16 bits of a row.
void AddSpelling(Glyphs& glyphs, std::string_view word) {
  // One less than nothing, so that the first part gets no blank before it. For "1/4", with parts
  // 5, 3 and 5 wide, the parts start at columns 0, 6 and 10, and the width ends at 15.
  Glyph whole = {.width = -1};
  for (const uint8_t character : word.substr(1)) {
    const Glyph& part = glyphs[character];
    for (int y = 0; y < FONT_HEIGHT; ++y) whole.rows[y] |= part.rows[y] << (whole.width + 1);
    whole.width += 1 + part.width;
  }
  glyphs[static_cast<uint8_t>(word.front())] = whole;
}

// The sheets come first, because accents and spellings are built from the shapes already in the
// table. Whatever none of the steps touches keeps the width 0.
Glyphs MakeGlyphs() {
  Glyphs glyphs;
  for (const Sheet& sheet : SHEETS) AddSheet(glyphs, sheet);
  for (const Accent& accent : ACCENTS) AddAccent(glyphs, accent, 0, FIRST_SHEET_ROW - 1);
  AddAccent(glyphs, CEDILLA, FONT_ASCENT, FONT_ASCENT);
  // Converted before it is split, so that each character is a single byte and AddSpelling can take
  // the first byte of a word as the character it defines.
  const std::string spellings = FromUtf8(SPELLINGS);
  for (std::string_view rest = spellings; !rest.empty();) AddSpelling(glyphs, TakeUntil(rest, ' '));
  // Cannot be a spelling, where a space ends the word.
  glyphs[NO_BREAK_SPACE] = glyphs[' '];
  return glyphs;
}

}  // namespace

const Glyph& GlyphOf(char character) {
  // Built once, on the first call, and kept until the program ends, so the returned references
  // stay valid.
  static const Glyphs glyphs = MakeGlyphs();
  const Glyph& glyph = glyphs[static_cast<uint8_t>(character)];
  // A space is not mistaken for a missing shape: its sheet gives it a width of 2, though no dots.
  return glyph.width > 0 ? glyph : glyphs[EMPTY_BOX];
}

}  // namespace kestrune::platform
