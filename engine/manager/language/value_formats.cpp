// From the values of typed fields to text.
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/manager/language/language.h"
#include "engine/manager/language/pictures.h"
#include "platform/system/ascii.h"

namespace kestrune::engine {
namespace {

constexpr int DEFAULT_PRECISION = 6;
constexpr size_t MAX_NUMBER_TEXT = 400;  // The largest double has 309 digits before its point.

// Fills up with zeros but never cuts: 7 with two places is "07", 1999 stays "1999".
std::string Digits(uint32_t number, size_t at_least) {
  std::string digits = std::to_string(number);
  if (digits.size() < at_least) digits.insert(0, at_least - digits.size(), '0');
  return digits;
}

// Parts the digits that stand before `end` in threes.
void InsertThousands(std::string& text, size_t end, char separator) {
  // Works from the right, so the positions still to visit do not move. "1234567" with `end` 7
  // becomes "1234,567", then with `end` 4 "1,234,567". The digit test stops it at padding blanks.
  for (; end > 3 && IsAsciiDigit(text[end - 4]); end -= 3) text.insert(end - 3, 1, separator);
}

// `number` comes without a sign. Parentheses win over the language's place for the minus.
std::string Negated(const std::string& number, bool parentheses, const NumberMarks& marks) {
  if (parentheses) return "(" + number + ")";
  return marks.minus_after ? number + "-" : "-" + number;
}

std::string MonthText(const Language& language, uint8_t flags, int month) {
  if (flags & DatePicture::MONTH_AS_NUMBER) {
    return Digits(month, flags & DatePicture::TWO_DIGIT_MONTH ? 2 : 1);
  }
  std::string name(flags & DatePicture::SHORT_MONTH_NAME ? language.ShortMonthName(month)
                                                         : language.LongMonthName(month));
  // Capitals for the whole name are tested first, since they cover the first letter as well.
  if (flags & DatePicture::MONTH_IN_CAPITALS) return language.ToUpper(name);
  if (flags & DatePicture::CAPITALISED_MONTH && !name.empty()) {
    name.front() = static_cast<char>(language.Upper(name.front()));
  }
  return name;
}

std::string Write(const Language& language, const DatePicture& picture, uint32_t date) {
  // Unpacks year, month and day from the upper 16 bits and the two bytes below.
  const uint32_t year = date >> 16, month = date >> 8 & 0xFF, day = date & 0xFF;
  return picture.Join([&](DatePicture::Element element) -> std::string {
    switch (element) {
      case DatePicture::Element::MONTH:
        return MonthText(language, picture.flags, static_cast<int>(month));
      case DatePicture::Element::DAY:
        return Digits(day, picture.flags & DatePicture::TWO_DIGIT_DAY ? 2 : 1);
      case DatePicture::Element::YEAR:
        // The short form keeps the last two digits, so 2005 becomes "05".
        return picture.flags & DatePicture::FOUR_DIGIT_YEAR ? Digits(year, 4)
                                                            : Digits(year % 100, 2);
      default: return "";
    }
  });
}

std::string Write(const Language& language, const TimePicture& picture, uint32_t time) {
  const NumberMarks marks = language.Marks();
  const uint32_t hour = time >> 16, minute = time >> 8 & 0xFF, second = time & 0xFF;
  const bool twelve_hours = !(picture.flags & TWENTY_FOUR_HOURS);
  std::string text =
      Digits(twelve_hours ? (hour + 11) % 12 + 1 : hour, picture.flags & TWO_DIGIT_HOUR ? 2 : 1);
  text += marks.hour_minute + Digits(minute, 2);
  if (picture.flags & SHOWS_SECONDS) text += marks.minute_second + Digits(second, 2);
  if (twelve_hours) text.append(" ").append(hour < 12 ? language.AmText() : language.PmText());
  return text;
}

// Takes 64 bits so that the smallest int32_t has a magnitude too, 2147483648.
std::string Write(const Language& language, const IntegerPicture& picture, int64_t value) {
  const NumberMarks marks = language.Marks();
  std::string text = std::to_string(std::abs(value));
  if (picture.flags & INTEGER_THOUSANDS) InsertThousands(text, text.size(), marks.thousands);
  return value < 0 ? Negated(text, picture.flags & INTEGER_PARENTHESES, marks) : text;
}

// Expects a value without its sign, which Write adds afterwards.
std::string Magnitude(double magnitude, const NumberPicture& picture, const NumberMarks& marks) {
  const auto form = picture.flags & NumberPicture::EXPONENT ? std::chars_format::scientific
                                                            : std::chars_format::fixed;
  const int precision =
      picture.decimals < NumberPicture::MAX_DIGITS ? picture.decimals : DEFAULT_PRECISION;
  char buffer[MAX_NUMBER_TEXT];
  // At most 309 digits, a point and 16 decimals fit the buffer, so the error code is not
  // consulted. std::to_chars ignores the C locale and writes '.'.
  std::string text(buffer, std::to_chars(buffer, std::end(buffer), magnitude, form, precision).ptr);
  // Pads before the thousands marks go in, so these come on top of the width: 1234.5 with width 8
  // and two decimals is " 1234.50", then " 1,234.50".
  if (text.size() < picture.width) text.insert(0, picture.width - text.size(), ' ');

  // Looked up while the point is still '.', whatever the language's mark is. Without decimals
  // there is nothing to find, and the size is the end.
  const size_t whole_end = std::min(text.find_first_not_of(" 0123456789"), text.size());
  std::ranges::replace(text, '.', marks.decimal);
  if (picture.flags & NumberPicture::THOUSANDS) InsertThousands(text, whole_end, marks.thousands);
  return text;
}

std::string Write(const Language& language, const NumberPicture& picture, double value) {
  const NumberMarks marks = language.Marks();
  const bool percentage = picture.flags & NumberPicture::PERCENT;
  // The factor comes before rounding: 0.25 is written from 25.
  std::string text = Magnitude(std::abs(percentage ? value * 100 : value), picture, marks);
  if (value < 0) text = Negated(text, picture.flags & NumberPicture::PARENTHESES, marks);
  // Goes in front of the sign or the parenthesis, as in "$-5.00"; the percent sign comes last of
  // all.
  if (picture.flags & NumberPicture::CURRENCY) text.insert(0, marks.currency);
  return percentage ? text + '%' : text;
}

}  // namespace

template <typename Picture, typename Value>
ValueFormat<Picture, Value>::ValueFormat(const Language& language, ByteView picture)
    : language_(language), picture_(Picture::Unpack(picture)) {
  // If the language has no such picture either, `picture_` stays empty and Format returns an empty
  // string.
  if (!picture_) picture_ = Picture::Unpack(language.Picture(Picture::KIND, 0));
}

template <typename Picture, typename Value>
std::string ValueFormat<Picture, Value>::Format(Value value) const {
  return picture_ ? Write(language_, *picture_, value) : std::string();
}

// The member templates are defined only in this source, so a further kind of picture needs its own
// line here.
template class ValueFormat<DatePicture, int32_t>;
template class ValueFormat<TimePicture, int32_t>;
template class ValueFormat<IntegerPicture, int32_t>;
template class ValueFormat<NumberPicture, double>;

}  // namespace kestrune::engine
