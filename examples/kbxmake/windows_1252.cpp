/*
 * Turns UTF-8 into the single bytes of Windows-1252, and HTML entities into UTF-8. Both jobs share
 * tables in byte order, where an entry's position plus 0x80 is its byte. ToWindows1252 takes one
 * character after another off the front of its input and looks up the byte. DecodeEntity finds the
 * number of a character, written out or by its place in a table, and hands it to ToUtf8.
 */
#include "windows_1252.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace kbxmake {
namespace {

constexpr char32_t MALFORMED = 0xFFFD;

// The characters of the bytes from 0x80 on, and their entities. Up to 0x9F they are the code page's
// own choice; from there on, a byte is the character of its number.
constexpr char32_t FIRST_HIGH = 0x80, LAST_HIGH = 0xFF;
// The escapes fill the places of bytes without a printed character, so that positions hold: '€' at
// 0 is byte 0x80, and 'Ÿ' at 31 is 0x9F.
constexpr std::u32string_view CHOSEN = U"€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ";
// A bare "&;" keeps the place of a byte that has no named entity.
constexpr std::string_view HIGH_ENTITIES =
    "&euro;&;&sbquo;&fnof;&bdquo;&hellip;&dagger;&Dagger;&circ;&permil;&Scaron;&lsaquo;&OElig;&;"
    "&Zcaron;&;&;&lsquo;&rsquo;&ldquo;&rdquo;&bull;&ndash;&mdash;&tilde;&trade;&scaron;&rsaquo;"
    "&oelig;&;&zcaron;&Yuml;&nbsp;&iexcl;&cent;&pound;&curren;&yen;&brvbar;&sect;&uml;&copy;&ordf;"
    "&laquo;&not;&shy;&reg;&macr;&deg;&plusmn;&sup2;&sup3;&acute;&micro;&para;&middot;&cedil;&sup1;"
    "&ordm;&raquo;&frac14;&frac12;&frac34;&iquest;&Agrave;&Aacute;&Acirc;&Atilde;&Auml;&Aring;"
    "&AElig;&Ccedil;&Egrave;&Eacute;&Ecirc;&Euml;&Igrave;&Iacute;&Icirc;&Iuml;&ETH;&Ntilde;&Ograve;"
    "&Oacute;&Ocirc;&Otilde;&Ouml;&times;&Oslash;&Ugrave;&Uacute;&Ucirc;&Uuml;&Yacute;&THORN;"
    "&szlig;&agrave;&aacute;&acirc;&atilde;&auml;&aring;&aelig;&ccedil;&egrave;&eacute;&ecirc;"
    "&euml;&igrave;&iacute;&icirc;&iuml;&eth;&ntilde;&ograve;&oacute;&ocirc;&otilde;&ouml;&divide;"
    "&oslash;&ugrave;&uacute;&ucirc;&uuml;&yacute;&thorn;&yuml;";
// One '&' for each of the 128 bytes; an entry too many or too few would shift all that follow it.
static_assert(std::ranges::count(HIGH_ENTITIES, '&') == LAST_HIGH - FIRST_HIGH + 1);

constexpr std::string_view MARKUP = "&<>\"'", MARKUP_ENTITIES = "&amp;&lt;&gt;&quot;&apos;";

// Which of `entities` this one is, or npos.
size_t IndexIn(std::string_view entities, std::string_view entity) {
  const size_t place = entities.find(entity);
  // Counts the entities in front of the match: "&lt;" is found at 5 in MARKUP_ENTITIES, behind one
  // '&', so its index is 1. Pass whole entities, since a fragment would match as well.
  return place == entities.npos ? place : std::ranges::count(entities.substr(0, place), '&');
}

// In UTF-8 the first byte of a sequence has a leading 1 for each byte, and the others are 10xxxxxx.
char32_t TakeCharacter(std::string_view& utf8) {
  const auto lead = static_cast<uint8_t>(utf8.front());
  // At least this byte goes on each call, which is what ends the caller's loop on malformed input.
  utf8.remove_prefix(1);
  const int length = std::countl_one(lead);
  if (length == 0) return lead;

  // Keeps the payload bits of the lead. For 0xC3 0xA9 the length is 2, the lead gives 3, and 3 <<
  // 6 | 0x29 is 0xE9.
  char32_t character = lead & (0x7F >> length);
  int taken = 1;
  // A byte that does not continue the sequence stays in `utf8` and starts the next character.
  for (; taken < length && !utf8.empty() && (utf8.front() & 0xC0) == 0x80; ++taken) {
    character = character << 6 | (utf8.front() & 0x3F);
    utf8.remove_prefix(1);
  }
  // The lower bound rejects a stray continuation byte, whose length counts as 1, and ASCII spelled
  // in several bytes.
  return taken == length && character >= FIRST_HIGH ? character : MALFORMED;
}

// Windows-1252 has no character beyond 16 bits.
std::string ToUtf8(char32_t c) {
  if (c == 0 || c > 0xFFFF) c = MALFORMED;
  if (c < 0x80) return {char(c)};
  if (c < 0x800) return {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
  return {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
}

}  // namespace

std::string ToWindows1252(std::string_view utf8, size_t& lost) {
  const auto is_ascii = [](uint8_t byte) { return byte < FIRST_HIGH; };
  std::string text(utf8.begin(), std::ranges::find_if_not(utf8, is_ascii));
  utf8.remove_prefix(text.size());
  while (!utf8.empty()) {
    const char32_t c = TakeCharacter(utf8);
    // From 0xA0 to 0xFF the byte equals the character, as below 0x80. U+0080 to U+009F must go
    // through the table instead.
    if (c < FIRST_HIGH || (c >= FIRST_HIGH + CHOSEN.size() && c <= LAST_HIGH)) {
      text += static_cast<char>(c);
    } else if (const size_t index = CHOSEN.find(c); index != CHOSEN.npos) {
      text += static_cast<char>(FIRST_HIGH + index);
    } else {
      text += '?';
      ++lost;
    }
  }
  return text;
}

std::string DecodeEntity(const std::string& entity) {
  // Tested before "&#", which is a prefix of this one too.
  if (entity.starts_with("&#x") || entity.starts_with("&#X")) {
    return ToUtf8(std::stoul(entity.substr(3), nullptr, 16));
  }
  if (entity.starts_with("&#")) return ToUtf8(std::stoul(entity.substr(2)));
  if (const size_t index = IndexIn(MARKUP_ENTITIES, entity); index != entity.npos) {
    return {MARKUP[index]};
  }
  const size_t index = IndexIn(HIGH_ENTITIES, entity);
  if (index == entity.npos) return entity;
  // "&nbsp;" has index 32, just past CHOSEN, and so becomes 0x80 + 32 = 0xA0.
  return ToUtf8(index < CHOSEN.size() ? CHOSEN[index] : FIRST_HIGH + index);
}

}  // namespace kbxmake
