/*
 * Builds the locale of an infobase as the image of one disk page and answers questions about case,
 * months, marks and pictures from it. Load lays the library's tables into a fresh page, wraps it
 * in a Language, then has that object chain its characters and compile its pictures into the same
 * page. Write copies the result to a store and Read brings it back, with nothing to compute again.
 * Some tables are also unpacked into members, so code that changes one must store it in the page
 * too.
 */
#include "engine/manager/language/language.h"

#include <algorithm>
#include <utility>

#include "engine/manager/language/language_page.h"
#include "engine/manager/language/locale_tables.h"
#include "engine/manager/language/pictures.h"
#include "engine/manager/language/root_page.h"
#include "platform/system/ascii.h"

namespace kestrune::engine {
namespace {

using namespace language_page;

// Bits 8 to 11 and 16: these content tokens part words in every language, whatever Load is asked
// to add.
constexpr uint32_t DEFAULT_SEPARATORS = 0x00010F00;
constexpr std::string_view PLAIN_BYTES_CODE = "ASC";
constexpr std::string_view NO_MONTH = "ERR";

struct PictureList {
  size_t offset;
  size_t picture_size;
  Bytes (*compile)(const Language&, std::string_view);
  std::string (*text)(const Language&, ByteView);
};

// The value of `kind` is the index, so the rows must stand in the order of the PictureKind
// enumerators.
const PictureList& ListOf(PictureKind kind) {
  static constexpr PictureList LISTS[] = {
      {DATE_PICTURES, DatePicture::SIZE, CompileDatePicture, DatePictureText},
      {TIME_PICTURES, TimePicture::SIZE, CompileTimePicture, TimePictureText},
      {INTEGER_PICTURES, IntegerPicture::SIZE, CompileIntegerPicture, IntegerPictureText},
      {NUMBER_PICTURES, NumberPicture::SIZE, CompileNumberPicture, NumberPictureText}};
  return LISTS[static_cast<size_t>(kind)];
}

// Byte 0 keeps no weights.
void StoreWeights(ByteSpan page, ByteView sort) {
  constexpr size_t SORT_ROW_SIZE = 4, WEIGHTS_SIZE = 3;
  // The fourth byte of a library row is dropped, and the two chain fields of the page record stay
  // 0 for ChainCharacters to fill. Byte 65 goes from offset 260 of `sort` to 12 + 65 * 5 = 337 in
  // the page.
  for (size_t byte = 1; byte < 256; ++byte) {
    StoreBytes(page, COLLATION + byte * COLLATION_SIZE,
               Slice(sort, byte * SORT_ROW_SIZE, WEIGHTS_SIZE));
  }
}

void StoreCaseMaps(ByteSpan page, ByteView lower) {
  StoreBytes(page, LOWER_CASE, lower);
  // The upper-case map is the lower-case one turned round, over a base where each byte maps to
  // itself. If 65 has the lower case 97, then 97 gets the upper case 65. When several bytes share
  // a lower case, the highest wins.
  for (size_t byte = 0; byte < 256; ++byte) page[UPPER_CASE + byte] = static_cast<uint8_t>(byte);
  for (size_t byte = 1; byte < 256; ++byte) {
    if (lower[byte] != byte) page[UPPER_CASE + lower[byte]] = static_cast<uint8_t>(byte);
  }
}

void StoreMonths(ByteSpan page, size_t offset, size_t size, const std::vector<std::string>& names) {
  for (size_t month = 0; month < Language::MONTH_COUNT; ++month) {
    // A name must leave room for a closing zero: at most 19 bytes for a long month and 3 for a
    // short one. The list must hold 12 names, which LoadLanguageTables has checked.
    if (names[month].size() >= size) Raise(Message::LOCALE_MISSING, Site{129});
    StoreBytes(page, offset + month * size, AsBytes(names[month]));
  }
}

std::string MapBytes(std::string_view text, const std::array<uint8_t, 256>& map) {
  std::string mapped(text);
  // The cast to uint8_t comes before the lookup, since a plain char above 127 may be negative.
  for (char& c : mapped) c = static_cast<char>(map[static_cast<uint8_t>(c)]);
  return mapped;
}

}  // namespace

Language Language::Load(std::string_view code, uint16_t table_set, uint32_t extra_separators) {
  const LanguageTables tables = LoadLanguageTables(code, table_set);
  Bytes page(DISK_PAGE_SIZE);
  // Kept as given: a 0 is not replaced by the set number that the library lookup uses for it.
  StoreU16(page, TABLE_SET, table_set);
  Store<int16_t>(page, SORT_DIRECTION, EqualIgnoringCase(code, PLAIN_BYTES_CODE) ? 0 : -1);
  StoreWeights(page, tables.sort);
  StoreCaseMaps(page, tables.lower_case);
  StoreMonths(page, LONG_MONTHS, LONG_MONTH_SIZE, tables.long_months);
  StoreMonths(page, SHORT_MONTHS, SHORT_MONTH_SIZE, tables.short_months);
  StoreBytes(page, AM_PM, tables.am_pm);
  // Ten bytes: the six marks and, from offset 2106, the four of the currency text.
  StoreBytes(page, NUMBER_MARKS, tables.number_marks);
  StoreU32(page, SEPARATOR_MASK, DEFAULT_SEPARATORS | extra_separators);
  StoreBytes(page, SORT_MARKS, tables.sort_marks);

  // The constructor unpacks weights, sort marks and case maps from the page, so they must be
  // stored by now. The pictures come last because their compilers are handed this Language, with
  // its month names and marks in place.
  Language language(std::move(page));
  language.ChainCharacters();
  language.CompilePictures(PictureKind::DATE, tables.date_pictures);
  language.CompilePictures(PictureKind::TIME, tables.time_pictures);
  language.CompilePictures(PictureKind::INTEGER, tables.integer_pictures);
  language.CompilePictures(PictureKind::NUMBER, tables.number_pictures);
  return language;
}

Language Language::Read(PageStore& store) {
  const PinnedPage page = LANGUAGE_PAGE.Pin(store);
  return Language(Bytes(page.Data().begin(), page.Data().end()));
}

void Language::Write(PageStore& store) const {
  const PinnedPage page = LANGUAGE_PAGE.Create(store);
  // The header is left out, so the new page keeps the one it got when it was created.
  StoreBytes(page.Data(), DiskPage::HEADER_SIZE, Slice(ByteView(page_), DiskPage::HEADER_SIZE));
}

// `page_` is declared first and so is set before the members that are read from it.
// `kestrune::Load` is spelled out because the static member Load hides it.
Language::Language(Bytes page)
    : page_(std::move(page)),
      has_sort_keys_(LoadU16(page_, SORT_DIRECTION) != 0),
      sort_marks_(kestrune::Load<SortMarks>(page_, SORT_MARKS)),
      collation_(kestrune::Load<decltype(collation_)>(page_, COLLATION)),
      lower_(kestrune::Load<decltype(lower_)>(page_, LOWER_CASE)),
      upper_(kestrune::Load<decltype(upper_)>(page_, UPPER_CASE)) {
  static_assert(sizeof(Collation) == COLLATION_SIZE);
}

// Lists under each primary weight the lower-case characters that have it. The first lies in the
// record of the weight itself; the others borrow records that are still unused.
void Language::ChainCharacters() {
  // Starts at 1 because a link of 0 ends a chain, so record 0 can't be linked to.
  size_t spare = 1;
  for (size_t byte = 1; byte < 256; ++byte) {
    if (lower_[byte] != byte) continue;
    Collation* record = &collation_[collation_[byte].primary];
    // No byte listed here is 0, so a chain character of 0 marks an unused record. If 97 and 225
    // share weight 40 and record 1 is the first unused, record 40 keeps 97 and links to record 1,
    // which gets 225.
    if (record->chain_character != 0) {
      while (spare < 256 && collation_[spare].chain_character != 0) ++spare;
      // With no record left to borrow, the remaining characters stay unlisted.
      if (spare == 256) break;
      while (record->chain_link != 0) record = &collation_[record->chain_link];
      record->chain_link = static_cast<uint8_t>(spare);
      record = &collation_[spare];
    }
    record->chain_character = static_cast<uint8_t>(byte);
  }
  // Puts the chains into the page as well, so that Write stores them.
  Store(page_, COLLATION, collation_);
}

void Language::CompilePictures(PictureKind kind, const std::vector<std::string>& texts) {
  const PictureList& list = ListOf(kind);
  // Texts past the twentieth are ignored, since the lists lie back to back in the page. Records
  // without a text keep their zeros and so count as unused.
  for (size_t i = 0; i < std::min(texts.size(), MAX_PICTURES); ++i) {
    StoreBytes(page_, list.offset + i * list.picture_size, list.compile(*this, texts[i]));
  }
}

uint16_t Language::TableSet() const { return LoadU16(page_, TABLE_SET); }
uint32_t Language::SeparatorMask() const { return LoadU32(page_, SEPARATOR_MASK); }

std::string Language::ToLower(std::string_view text) const { return MapBytes(text, lower_); }
std::string Language::ToUpper(std::string_view text) const { return MapBytes(text, upper_); }

size_t Language::PrefixLengthNoCase(std::string_view a, std::string_view b) const {
  const auto lower = [this](uint8_t byte) { return lower_[byte]; };
  // The lambda takes uint8_t, which turns negative chars into 128 to 255 before the lookup. The
  // search stops at the end of the shorter text.
  return std::ranges::mismatch(a, b, {}, lower, lower).in1 - a.begin();
}

int Language::CompareNoCase(std::string_view a, std::string_view b) const {
  const size_t at = PrefixLengthNoCase(a, b);
  // A text that has ended counts as a 0 byte, so "ab" against "abc" gives 0 - 99 = -99.
  return (at < a.size() ? Lower(a[at]) : 0) - (at < b.size() ? Lower(b[at]) : 0);
}

std::string_view Language::Text(size_t offset, size_t size) const {
  return TextInField(Slice(ByteView(page_), offset, size));
}

int Language::MonthNumber(std::string_view name) const {
  // Cut to 19 bytes, the longest name a month field holds. Only the argument is lowered; the
  // stored names are compared as the library gave them.
  const std::string lowered = ToLower(name.substr(0, LONG_MONTH_SIZE - 1));
  for (int month = 1; month <= MONTH_COUNT; ++month) {
    if (lowered == ShortMonthName(month) || lowered == LongMonthName(month)) return month;
  }
  return 0;
}

std::string_view Language::ShortMonthName(int month) const {
  if (month < 1 || month > MONTH_COUNT) return NO_MONTH;
  // March is read from 2044 + 2 * 4 = 2052; the last byte of the field, its closing zero, is left
  // out.
  return Text(SHORT_MONTHS + (month - 1) * SHORT_MONTH_SIZE, SHORT_MONTH_SIZE - 1);
}

std::string_view Language::LongMonthName(int month) const {
  if (month < 1 || month > MONTH_COUNT) return NO_MONTH;
  return Text(LONG_MONTHS + (month - 1) * LONG_MONTH_SIZE, LONG_MONTH_SIZE - 1);
}

std::string_view Language::AmText() const { return Text(AM_PM, AM_PM_SIZE); }
std::string_view Language::PmText() const { return Text(AM_PM + AM_PM_SIZE, AM_PM_SIZE); }

NumberMarks Language::Marks() const {
  const std::string_view marks = AsText(Slice(ByteView(page_), NUMBER_MARKS));
  return {marks[0],
          marks[1],
          marks[2],
          marks[3],
          marks[4],
          marks[5] != 0,
          Text(CURRENCY, CURRENCY_SIZE)};
}

ByteView Language::Picture(PictureKind kind, size_t index) const {
  const PictureList& list = ListOf(kind);
  return Slice(ByteView(page_), list.offset + index * list.picture_size, list.picture_size);
}

std::vector<std::string> Language::GetPictureStrings(PictureKind kind) const {
  std::vector<std::string> texts;
  for (size_t i = 0; i < MAX_PICTURES; ++i) {
    // Unused pictures are not skipped, so a text's place in the result equals its picture's index.
    texts.push_back(ListOf(kind).text(*this, Picture(kind, i)));
  }
  return texts;
}

}  // namespace kestrune::engine
