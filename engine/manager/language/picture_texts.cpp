// From the text of a picture to its compiled form, and back.
#include "engine/manager/language/language.h"
#include "engine/manager/language/pictures.h"
#include "engine/manager/language/text_steps.h"

namespace kestrune::engine {
namespace {

using Element = DatePicture::Element;

// Tests for a letter in either case.
auto IsLetter(char lower) {
  return [lower](char c) { return LowerAscii(c) == lower; };
}

// These three letters begin an element; whatever else stands in a date picture is separator text.
bool IsElementLetter(char c) { return IsLetter('d')(c) || IsLetter('m')(c) || IsLetter('y')(c); }
bool IsParenthesis(char c) { return c == '(' || c == ')'; }

// `letters` is the whole run that TakeElement took, in either case and never empty. Its length
// picks number, short name or long name, and its first two characters pick the capitals: "Mmm"
// gives CAPITALISED_MONTH and SHORT_MONTH_NAME, 0x0C. Four letters or more set no length flag,
// which stands for the long name.
uint8_t MonthFlags(std::string_view letters) {
  uint8_t flags = 0;
  if (letters.starts_with("MM")) {
    flags |= DatePicture::MONTH_IN_CAPITALS;
  } else if (letters.starts_with('M')) {
    flags |= DatePicture::CAPITALISED_MONTH;
  }
  if (letters.size() <= 2) flags |= DatePicture::MONTH_AS_NUMBER;
  // Joins MONTH_AS_NUMBER instead of replacing it, since the readers of the flags look at
  // TWO_DIGIT_MONTH only after that one.
  if (letters.size() == 2) flags |= DatePicture::TWO_DIGIT_MONTH;
  if (letters.size() == 3) flags |= DatePicture::SHORT_MONTH_NAME;
  return flags;
}

// `text` starts with an element letter.
Element TakeElement(std::string_view& text, uint8_t& flags) {
  // The run ends where the letter changes, not where the case does, so "Mmmdd" is a month and a
  // day with an empty separator. The flags belong to the picture, not to the element: a second day
  // or month adds its flags to those of the first.
  const char letter = LowerAscii(text.front());
  const std::string_view letters = TakeWhile(text, IsLetter(letter));
  if (letter == 'm') {
    flags |= MonthFlags(letters);
    return Element::MONTH;
  }
  if (letter == 'd') {
    if (letters.size() > 1) flags |= DatePicture::TWO_DIGIT_DAY;
    return Element::DAY;
  }
  // Three letters already ask for the full year; one letter counts as two.
  if (letters.size() > 2) flags |= DatePicture::FOUR_DIGIT_YEAR;
  return Element::YEAR;
}

std::string MonthLetters(uint8_t flags) {
  if (flags & DatePicture::MONTH_AS_NUMBER)
    return flags & DatePicture::TWO_DIGIT_MONTH ? "mm" : "m";
  // Without SHORT_MONTH_NAME the name is long, written as four letters. Flags 0x0C give "mmm" here
  // and "Mmm" after the next step.
  std::string letters(flags & DatePicture::SHORT_MONTH_NAME ? 3 : 4,
                      flags & DatePicture::MONTH_IN_CAPITALS ? 'M' : 'm');
  if (flags & DatePicture::CAPITALISED_MONTH) letters.front() = 'M';
  return letters;
}

std::string ElementLetters(Element element, uint8_t flags) {
  switch (element) {
    case Element::MONTH: return MonthLetters(flags);
    case Element::DAY: return flags & DatePicture::TWO_DIGIT_DAY ? "dd" : "d";
    case Element::YEAR: return flags & DatePicture::FOUR_DIGIT_YEAR ? "yyyy" : "yy";
    // A picture with fewer than three elements leaves NONE in the rest, and Join then adds nothing
    // for them.
    default: return "";
  }
}

// The thousands mark is the language's own, so it is tested before the fixed characters. Anything
// unknown gives 0 and changes no flag.
uint8_t NumberFlag(char c, const NumberMarks& marks) {
  if (IsParenthesis(c)) return NumberPicture::PARENTHESES;
  if (c == marks.thousands) return NumberPicture::THOUSANDS;
  if (c == '%') return NumberPicture::PERCENT;
  return IsLetter('e')(c) ? NumberPicture::EXPONENT : 0;
}

}  // namespace

// Text before the first element is dropped, and so is all that follows the third. "Mmm d, yyyy"
// becomes MONTH, DAY, YEAR with the separators " " and ", " and the flags 0x08 | 0x04 | 0x40 =
// 0x4C.
Bytes CompileDatePicture(const Language&, std::string_view text) {
  DatePicture picture;
  TakeUpTo(text, IsElementLetter);
  // After each TakeUpTo the text is either empty or at an element letter. The test for empty
  // therefore gives TakeElement the letter it needs at the front.
  for (size_t i = 0; i < picture.elements.size() && !text.empty(); ++i) {
    picture.elements[i] = TakeElement(text, picture.flags);
    if (i < picture.separators.size()) picture.separators[i] = TakeUpTo(text, IsElementLetter);
  }
  return picture.Pack();
}

Bytes CompileTimePicture(const Language&, std::string_view text) {
  TimePicture picture;
  TakeUpTo(text, IsLetter('h'));
  const std::string_view hour = TakeWhile(text, IsLetter('h'));
  // Only the first letter's case chooses the clock. "HH:mm:ss" sets all three flags, 7, while a
  // text without an 'h' is used up by now and sets none.
  if (hour.starts_with('H')) picture.flags |= TWENTY_FOUR_HOURS;
  if (hour.size() > 1) picture.flags |= TWO_DIGIT_HOUR;
  // Seconds count only behind an 'm'. The separators are not kept, as TimePictureText takes them
  // from the language.
  TakeUpTo(text, IsLetter('m'));
  if (std::ranges::any_of(text, IsLetter('s'))) picture.flags |= SHOWS_SECONDS;
  return picture.Pack();
}

Bytes CompileIntegerPicture(const Language& language, std::string_view text) {
  IntegerPicture picture;
  if (std::ranges::any_of(text, IsParenthesis)) picture.flags |= INTEGER_PARENTHESES;
  if (text.find(language.Marks().thousands) != text.npos) picture.flags |= INTEGER_THOUSANDS;
  return picture.Pack();
}

Bytes CompileNumberPicture(const Language& language, std::string_view text) {
  const NumberMarks marks = language.Marks();
  // Keeps both counts within MAX_DIGITS, and so apart from DEFAULT_DECIMALS, which means that no
  // count was given.
  const auto capped = [](int64_t count) {
    return static_cast<uint8_t>(std::min<int64_t>(count, NumberPicture::MAX_DIGITS));
  };
  NumberPicture picture;
  bool after_decimal_mark = false;
  while (!text.empty()) {
    // The currency text comes first because it may hold characters that mean something else below,
    // such as a dot. When it is empty, TakePrefix would succeed without taking anything and the
    // loop would not end.
    if (!marks.currency.empty() && TakePrefix(text, marks.currency)) {
      picture.flags |= NumberPicture::CURRENCY;
    } else if (after_decimal_mark && IsAsciiDigit(text.front())) {
      picture.decimals = capped(TakeNumber(text));
    } else if (const char c = TakeCharacter(text); IsAsciiDigit(c)) {
      // Capped after each digit, so the product stays small: "25" goes from 2 to 25 and is stored
      // as 17.
      picture.width = capped(picture.width * 10 + (c - '0'));
    } else if (c == marks.decimal) {
      after_decimal_mark = true;
    } else {
      picture.flags |= NumberFlag(c, marks);
    }
  }
  return picture.Pack();
}

std::string DatePictureText(const Language&, ByteView record) {
  const auto picture = DatePicture::Unpack(record);
  if (!picture) return "";
  return picture->Join([&](Element element) { return ElementLetters(element, picture->flags); });
}

std::string TimePictureText(const Language& language, ByteView record) {
  const auto picture = TimePicture::Unpack(record);
  if (!picture) return "";
  const NumberMarks marks = language.Marks();
  std::string text(picture->flags & TWO_DIGIT_HOUR ? 2 : 1,
                   picture->flags & TWENTY_FOUR_HOURS ? 'H' : 'h');
  text += {marks.hour_minute, 'm', 'm'};
  if (picture->flags & SHOWS_SECONDS) text += {marks.minute_second, 's', 's'};
  return text;
}

std::string IntegerPictureText(const Language& language, ByteView record) {
  const auto picture = IntegerPicture::Unpack(record);
  if (!picture) return "";
  // The text is one thousands mark or nothing. A picture without flags thus gives an empty text
  // too.
  const std::string text(picture->flags & INTEGER_THOUSANDS ? 1 : 0, language.Marks().thousands);
  return picture->flags & INTEGER_PARENTHESES ? "(" + text + ")" : text;
}

std::string NumberPictureText(const Language& language, ByteView record) {
  const auto picture = NumberPicture::Unpack(record);
  if (!picture) return "";
  const NumberMarks marks = language.Marks();
  std::string text;
  if (picture->flags & NumberPicture::CURRENCY) text += marks.currency;
  if (picture->width != 0) text += std::to_string(picture->width);
  if (picture->flags & NumberPicture::THOUSANDS) text += marks.thousands;
  // Written even without decimals, because CompileNumberPicture tells the width from the decimals
  // by the side of the mark they stand on: width 8 with 2 decimals is "8.2" where the mark is a
  // dot.
  text += marks.decimal;
  if (picture->decimals < NumberPicture::MAX_DIGITS) text += std::to_string(picture->decimals);
  if (picture->flags & NumberPicture::EXPONENT) text += 'e';
  if (picture->flags & NumberPicture::PARENTHESES) text = "(" + text + ")";
  if (picture->flags & NumberPicture::PERCENT) text += '%';
  return text;
}

}  // namespace kestrune::engine
