// The icons, a character to a pixel. A dot lets the background through; the letters are
// k black, w white, g grey, n navy, b light blue, y yellow, r red and o ochre.
#pragma once

#include <string_view>

namespace kestrune::gateway::icons {

constexpr std::string_view PLUS = R"(
ggggggggg
gwwwwwwwg
gwwwnwwwg
gwwwnwwwg
gwnnnnnwg
gwwwnwwwg
gwwwnwwwg
gwwwwwwwg
ggggggggg)";

constexpr std::string_view MINUS = R"(
ggggggggg
gwwwwwwwg
gwwwwwwwg
gwwwwwwwg
gwnnnnnwg
gwwwwwwwg
gwwwwwwwg
gwwwwwwwg
ggggggggg)";

// Mirrored, it is the mark after a hit. It sits high, since its middle is put on the baseline.
constexpr std::string_view HIT_MARK = R"(
rr......
rrrr....
rrrrrr..
rrrrrrrr
rrrrrr..
rrrr....
rr......
........
........
........)";

constexpr std::string_view NOTE = R"(
oooooooooooo
oyyyyyyyyyyo
oyyyyyyyyyyo
oyykkkkkkyyo
oyyyyyyyyyyo
oyykkkkkkyyo
oyyyyyyyyyyo
oyykkkyooooo
oyyyyyyowwo.
oyyyyyyowo..
oyyyyyyoo...
oooooooo....)";

constexpr std::string_view DOCUMENT = R"(
kkkkkkkkk...
kwwwwwwwkk..
kwwwwwwwkwk.
kwnnnnnwkkkk
kwwwwwwwwwwk
kwgggggggwwk
kwwwwwwwwwwk
kwggggggggwk
kwwwwwwwwwwk
kwggggggggwk
kwwwwwwwwwwk
kwgggggwwwwk
kwwwwwwwwwwk
kkkkkkkkkkkk)";

constexpr std::string_view CONTENTS = R"(
nnn.kkkkkkkkkkkk
nnn.kkkkkkkkkkkk
................
................
....nn.kkkkkkkkk
....nn..........
................
....nn.kkkkkkkkk
....nn..........
................
................
nnn.kkkkkkkkkkkk
nnn.kkkkkkkkkkkk)";

constexpr std::string_view SEARCH = R"(
...nnnn.......
.nnbbbbnn.....
.nbwwbbbn.....
nbwbbbbbbn....
nbwbbbbbbn....
nbbbbbbbbn....
nbbbbbbbbn....
.nbbbbbbn.....
.nnbbbbnkk....
...nnnn.kkk...
.........kkk..
..........kkk.
...........kkk
............kk)";

constexpr std::string_view CLEAR = R"(
rr........rr
rrr......rrr
.rrr....rrr.
..rrr..rrr..
...rrrrrr...
....rrrr....
....rrrr....
...rrrrrr...
..rrr..rrr..
.rrr....rrr.
rrr......rrr
rr........rr)";

// Mirrored, these two point back.
constexpr std::string_view NEXT = R"(
........n......
........nn.....
........nnn....
........nnnn...
nnnnnnnnnnnnn..
nnnnnnnnnnnnnn.
nnnnnnnnnnnnnnn
nnnnnnnnnnnnnn.
nnnnnnnnnnnnn..
........nnnn...
........nnn....
........nn.....
........n......)";

constexpr std::string_view NEXT_HIT = R"(
n......n.......rrr
nn.....nn......rrr
nnn....nnn.....rrr
nnnn...nnnn....rrr
nnnnn..nnnnn...rrr
nnnnnn.nnnnnn..rrr
nnnnnnnnnnnnnn.rrr
nnnnnn.nnnnnn..rrr
nnnnn..nnnnn...rrr
nnnn...nnnn....rrr
nnn....nnn.....rrr
nn.....nn......rrr
n......n.......rrr)";

constexpr std::string_view HELP = R"(
..nnnnnn..
.nnnnnnnn.
nnn....nnn
nnn....nnn
.......nnn
......nnn.
....nnnn..
...nnnn...
...nnn....
...nnn....
..........
...nnn....
...nnn....)";

constexpr std::string_view KESTREL = R"(
ooo...............ooo
.ooooo....w....ooooo.
..oooooo.www.oooooo..
...ooooooooooooooo...
.....ooooooooooo.....
........ooooo........
.........ooo.........
.........ooo.........
........ooooo........
.......ooooooo.......
.......wwwwwww.......)";

}  // namespace kestrune::gateway::icons
