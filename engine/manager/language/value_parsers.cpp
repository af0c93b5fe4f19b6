// From text to the values of typed fields.
#include <cmath>

#include "engine/manager/language/language.h"
#include "engine/manager/language/pictures.h"
#include "engine/manager/language/text_steps.h"

namespace kestrune::engine {
namespace {

constexpr uint8_t FIRST_ACCENTED_NAME_LETTER = 193;
constexpr int32_t MAX_DAY = 31;
constexpr int32_t MAX_YEAR = INT16_MAX;
constexpr int32_t IMPLIED_CENTURY = 1900;
// Within these bounds the power of ten is an ordinary finite double; 10 to the 309th would be
// infinity.
constexpr int32_t MIN_EXPONENT = -307;
constexpr int32_t MAX_EXPONENT = 308;

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsNameLetter(char c) {
  return IsAsciiLetter(c) || static_cast<uint8_t>(c) >= FIRST_ACCENTED_NAME_LETTER;
}

// An element that the picture lacks stays 0 and goes into the packed date as 0.
struct Date {
  int32_t year = 0, month = 0, day = 0;
};

// Takes one element from the front of `text`. False means that the value does not suit the
// picture, which makes ReadDate give up on it.
bool TakeDateElement(const Language& language, const DatePicture& picture, size_t index,
                     std::string_view& text, Date& date) {
  switch (picture.elements[index]) {
    case DatePicture::Element::MONTH:
      date.month = picture.flags & DatePicture::MONTH_AS_NUMBER
                       ? TakeNumber(text)
                       : language.MonthNumber(TakeWhile(text, IsNameLetter));
      return date.month <= Language::MONTH_COUNT;
    case DatePicture::Element::DAY: date.day = TakeNumber(text); return date.day <= MAX_DAY;
    case DatePicture::Element::YEAR:
      date.year = TakeNumber(text);
      // TakeNumber gives 0 when no digit stands here, so this also refuses a text that lacks its
      // year.
      if (date.year == 0) return false;
      // 97 becomes 1997 and 5 becomes 1905, while 100 and above stand as written.
      if (date.year < 100) date.year += IMPLIED_CENTURY;
      // Up to 32767 the year shifted by 16 bits still fits a positive int32_t.
      return date.year <= MAX_YEAR;
    default: return true;
  }
}

// `text` is a copy of the view, so a failed try leaves the caller's text whole for the next
// picture. Under "m/d/yy", "3/5/97" gives 1997 << 16 | 3 << 8 | 5.
std::optional<int32_t> ReadDate(const Language& language, const DatePicture& picture,
                                std::string_view text) {
  Date date;
  TakeWhile(text, IsSpace);
  for (size_t i = 0; i < picture.elements.size() && !text.empty(); ++i) {
    if (!TakeDateElement(language, picture, i, text, date)) return std::nullopt;
    if (i < picture.separators.size() && !TakePrefix(text, picture.separators[i])) {
      return std::nullopt;
    }
    // Forgives extra blanks and punctuation behind the separator, up to the next digit or name
    // letter.
    TakeUpTo(text, [](char c) { return IsAsciiDigit(c) || IsNameLetter(c); });
  }
  return date.year << 16 | date.month << 8 | date.day;
}

// "25" gives 2 / 10 + 5 / 100; no digits give 0.
double Fraction(std::string_view digits) {
  double fraction = 0, scale = 1;
  for (const char digit : digits) {
    scale *= 10;
    fraction += (digit - '0') / scale;
  }
  return fraction;
}

// What follows an 'e'.
int32_t TakeExponent(std::string_view& text) {
  if (TakePrefix(text, "-")) return -TakeNumber(text);
  TakePrefix(text, "+");
  return TakeNumber(text);
}

}  // namespace

int32_t ParseDateText(const Language& language, ByteView record, std::string_view text) {
  if (const auto picture = DatePicture::Unpack(record)) {
    if (const auto date = ReadDate(language, *picture, text)) return *date;
  }
  // The order of the language's pictures matters: the first one that reads the text settles
  // whether "3/4/97" begins with the month or the day. The first empty slot ends the list.
  for (size_t i = 0; i < Language::MAX_PICTURES; ++i) {
    const auto picture = DatePicture::Unpack(language.Picture(PictureKind::DATE, i));
    if (!picture) break;
    if (const auto date = ReadDate(language, *picture, text)) return *date;
  }
  return 0;
}

int32_t ParseTimeText(const Language& language, std::string_view text) {
  const NumberMarks marks = language.Marks();
  const auto take_part = [&text](char separator) {
    const int32_t number = TakeNumber(text);
    // Blanks and separators may be missing or repeated; a part that is absent reads as 0.
    TakeWhile(text, [separator](char c) { return IsSpace(c) || c == separator; });
    return number;
  };
  TakeUpTo(text, IsAsciiDigit);
  int32_t hour = take_part(marks.hour_minute);
  const int32_t minute = take_part(marks.minute_second);
  const int32_t second = take_part(' ');
  // The rest must equal the language's text exactly. Testing for empty keeps a language with empty
  // AM and PM texts from shifting plain times. Where that text is "PM", "1:30 PM" becomes 13:30,
  // and 12 stays 12.
  if (!text.empty() && hour < 12 && text == language.PmText()) hour += 12;
  if (!text.empty() && hour == 12 && text == language.AmText()) hour = 0;
  // Parts that are too large wrap around, so "25:61" is 01:01.
  return hour % 24 << 16 | minute % 60 << 8 | second % 60;
}

int32_t ParseIntegerText(const Language& language, std::string_view text) {
  // The magnitude of INT32_MIN, one more than INT32_MAX. Capping at each digit keeps long runs
  // from overflowing, and the return takes off the one for positive values.
  constexpr int64_t LIMIT = -int64_t{INT32_MIN};
  const char thousands = language.Marks().thousands;
  int64_t value = 0;
  bool negative = false, digit_seen = false;
  TakeWhile(text, [](char c) { return c == ' '; });
  for (const char c : text) {
    if (IsAsciiDigit(c)) {
      value = std::min(value * 10 + (c - '0'), LIMIT);
      digit_seen = true;
    } else if (digit_seen ? c == ')' : c == '(' || c == '-') {
      negative = true;
    } else if (c != thousands && c != '+') {
      break;
    }
  }
  return static_cast<int32_t>(negative ? -value : std::min(value, LIMIT - 1));
}

// Unlike ParseIntegerText it reads to the end and passes over characters it does not know, so
// currency signs and thousands marks need no case of their own.
double ParseNumberText(const Language& language, std::string_view text) {
  const char decimal_mark = language.Marks().decimal;
  double value = 0;
  int32_t exponent = 0;
  bool negative = false, percentage = false, digit_seen = false;
  while (!text.empty()) {
    const char c = TakeCharacter(text);
    if (IsAsciiDigit(c)) {
      value = value * 10 + (c - '0');
      digit_seen = true;
    } else if (c == decimal_mark) {
      const std::string_view digits = TakeWhile(text, IsAsciiDigit);
      value += Fraction(digits);
      digit_seen |= !digits.empty();
    } else if (LowerAscii(c) == 'e') {
      // An 'e' without digits gives 0 and leaves an earlier exponent alone, so a stray letter in a
      // word does not matter.
      if (const int32_t written = TakeExponent(text)) exponent = written;
    } else if (digit_seen ? c == ')' : c == '(' || c == '-') {
      negative = true;
    } else if (c == '%') {
      percentage = true;
    }
  }
  if (exponent >= MIN_EXPONENT && exponent <= MAX_EXPONENT) value *= std::pow(10.0, exponent);
  if (percentage) value *= 0.01;
  // Minus zero would be a key of its own in the index.
  return negative && value != 0 ? -value : value;
}

}  // namespace kestrune::engine
