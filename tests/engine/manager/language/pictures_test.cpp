/*
 * Takes pictures through their whole use: texts are compiled to records, records are turned back
 * into texts, and the format classes write values with them. The parse functions then go the other
 * way, from a text to a value. The tests are tables of cases that share one loaded Language,
 * english_, which supplies month names, separators and the pictures used when a field gives none.
 */
#include "engine/manager/language/pictures.h"

#include <gtest/gtest.h>

#include "engine/manager/language/language.h"

namespace kestrune::engine {
namespace {

// Puts a date as year, month, day or a time as hour, minute, second into one integer: Pack(1905,
// 3, 7) is 0x07710307. The middle and low parts must stay below 256, or they would run into the
// part above.
constexpr int32_t Pack(int32_t high, int32_t middle, int32_t low) {
  return high << 16 | middle << 8 | low;
}

// One case for either direction: the tests that write expect the text from the value, and the test
// that reads dates expects the value from the text.
template <typename Value>
struct Written {
  const char* picture;
  Value value;
  const char* text;
};

class Pictures : public testing::Test {
 protected:
  const Language english_ = Language::Load("ENU", 10, 0);
};

TEST_F(Pictures, CompileToTheirStoredRecords) {
  // The first two bytes hold the size of the record, low byte first. The texts between the parts
  // start five bytes apart: the space at offset 7 and the comma with its space at offset 12.
  EXPECT_EQ(CompileDatePicture(english_, "Mmm d, yyyy"),
            (Bytes{18, 0, 0x4C, 1, 2, 3, 0, ' ', 0, 0, 0, 0, ',', ' ', 0, 0, 0, 0}));
  // A picture without a date part gives a record of zeros, in which even the size is 0.
  EXPECT_EQ(CompileDatePicture(english_, "?"), Bytes(18));
  EXPECT_EQ(CompileTimePicture(english_, "HH:mm:ss"), (Bytes{4, 0, 7, 0}));
  EXPECT_EQ(CompileIntegerPicture(english_, "(,)"), (Bytes{4, 0, 3, 0}));
  EXPECT_EQ(CompileNumberPicture(english_, "($99,.2)"), (Bytes{6, 0, 0x1C, 17, 2, 0}));
  // A point with no digit count after it is stored as 127, in the byte that holds the 2 of the
  // picture above.
  EXPECT_EQ(CompileNumberPicture(english_, ".e%"), (Bytes{6, 0, 3, 0, 127, 0}));
}

TEST_F(Pictures, AreWrittenBackAsTextsThatCompileTheSame) {
  // One function pointer type fits the whole table because the four compile functions share a
  // signature.
  const std::pair<PictureKind, decltype(&CompileDatePicture)> kinds[] = {
      {PictureKind::DATE, CompileDatePicture},
      {PictureKind::TIME, CompileTimePicture},
      {PictureKind::INTEGER, CompileIntegerPicture},
      {PictureKind::NUMBER, CompileNumberPicture}};
  size_t count = 0;
  for (const auto& [kind, compile] : kinds) {
    const auto texts = english_.GetPictureStrings(kind);
    // The first empty string ends the pictures of a kind. The index must stay that of the string,
    // since it also selects the stored record to compare with.
    for (size_t i = 0; i < texts.size() && !texts[i].empty(); ++i, ++count) {
      EXPECT_TRUE(std::ranges::equal(compile(english_, texts[i]), english_.Picture(kind, i)))
          << texts[i];
    }
  }
  // The total of 47 catches a list that is empty or ends early, which the loop alone would pass
  // without a check.
  EXPECT_EQ(count, 20u + 8 + 3 + 16);
  EXPECT_EQ(english_.GetPictureStrings(PictureKind::DATE)[0], "m-d-yy");
  EXPECT_EQ(english_.GetPictureStrings(PictureKind::NUMBER)[13], "(.0)%");
}

TEST_F(Pictures, WriteDatesAndTimes) {
  const int32_t day = Pack(1905, 3, 7);
  // The case of the month part decides the case of the name: Mmm gives "Mar" and MMM gives "MAR".
  // An empty picture falls back to the language's first one, "m-d-yy", and month 0 has no name, so
  // "ERR" is written.
  const Written<int32_t> dates[] = {{"Mmm d, yyyy", day, "Mar 7, 1905"},
                                    {"d of Mmmm, yyyy", day, "7 of March, 1905"},
                                    {"mm/dd/yy", day, "03/07/05"},
                                    {"yyyyMMMdd", day, "1905MAR07"},
                                    {"", day, "3-7-05"},
                                    {"mmm yy", Pack(1995, 0, 0), "ERR 95"}};
  for (const auto& [picture, value, text] : dates) {
    EXPECT_EQ(DateFormat(english_, CompileDatePicture(english_, picture)).Format(value), text);
  }
  // A small h counts twelve hours and adds am or pm, so hour 0 is written as 12 am and hour 12 as
  // 12 pm. HH keeps 13 and adds nothing.
  const Written<int32_t> times[] = {{"h:mm:ss", Pack(13, 5, 9), "1:05:09 pm"},
                                    {"HH:mm", Pack(13, 5, 9), "13:05"},
                                    {"h:mm", 0, "12:00 am"},
                                    {"h:mm", Pack(12, 0, 0), "12:00 pm"},
                                    {"hh:mm", Pack(7, 0, 0), "07:00 am"}};
  for (const auto& [picture, value, text] : times) {
    EXPECT_EQ(TimeFormat(english_, CompileTimePicture(english_, picture)).Format(value), text);
  }
}

TEST_F(Pictures, WriteIntegersAndNumbers) {
  // Grouping must not put a separator right behind the sign, as "-,123" would. INT32_MIN has no
  // positive counterpart in 32 bits, so it cannot simply be negated before its digits are written.
  const Written<int32_t> integers[] = {{"(,)", -1234, "(1,234)"},
                                       {",", -123, "-123"},
                                       {",", INT32_MIN, "-2,147,483,648"},
                                       {"()", 1234, "1234"}};
  for (const auto& [picture, value, text] : integers) {
    EXPECT_EQ(IntegerFormat(english_, CompileIntegerPicture(english_, picture)).Format(value),
              text);
  }
  // Without a digit count six decimals are written. A percent picture multiplies by 100, so -0.25
  // becomes "(25)%". The leading 8 is a least width: "123.0" has five characters and gets three
  // spaces in front.
  const Written<double> numbers[] = {
      {".", 1.5, "1.500000"},    {",.0", 123456.7, "123,457"}, {"($,.2)", -1234.5, "$(1,234.50)"},
      {"(.0%)", -0.25, "(25)%"}, {",.2e", 12345, "1.23e+04"},  {"8,.1", 123, "   123.0"}};
  for (const auto& [picture, value, text] : numbers) {
    EXPECT_EQ(NumberFormat(english_, CompileNumberPicture(english_, picture)).Format(value), text);
  }
}

TEST_F(Pictures, ReadDatesByTheGivenPictureAndThenByTheLanguages) {
  // The field's picture is tried first: d/m/y reads "3/7/95" as July 3. It cannot read "3/17/95",
  // as there is no month 17, so a month-first picture of the language gives March 17. Parts that
  // are not found stay 0.
  const Written<int32_t> cases[] = {{"", Pack(1995, 3, 7), " 3/7/95"},
                                    {"d/m/y", Pack(1995, 7, 3), "3/7/95"},
                                    {"d/m/y", Pack(1995, 3, 17), "3/17/95"},
                                    {"", Pack(1995, 3, 7), "March 7, 1995"},
                                    {"", Pack(2001, 12, 25), "25 DEC 2001"},
                                    {"", Pack(1905, 3, 7), "3-7-5"},
                                    {"Mmm d, yyyy", Pack(1995, 0, 7), "Smarch 7, 1995"},
                                    {"m/d/y", Pack(0, 3, 0), "3/"},
                                    {"m/d/y", Pack(1907, 3, 0), "3/7"},
                                    {"", Pack(1995, 0, 0), "1995"},
                                    {"", 0, "someday"},
                                    {"", 0, "99999999999"}};
  // Short years count from 1900, so "5" means 1905. With m/d/y the text "3/7" gives a month and a
  // year, not a day, and a number too large for the value gives 0.
  for (const auto& [picture, value, text] : cases) {
    EXPECT_EQ(ParseDateText(english_, CompileDatePicture(english_, picture), text), value) << text;
  }
}

TEST_F(Pictures, ReadTimesIntegersAndNumbers) {
  // Hours and minutes beyond their range wrap without a carry: 25:61 becomes 1:01, from 25 - 24
  // and 61 - 60.
  const std::pair<const char*, int32_t> times[] = {{"7pm", Pack(19, 0, 0)},
                                                   {"12am", 0},
                                                   {"7 PM", Pack(7, 0, 0)},
                                                   {"at 1:05:09 pm", Pack(13, 5, 9)},
                                                   {"25:61", Pack(1, 1, 0)}};
  for (const auto& [text, value] : times) EXPECT_EQ(ParseTimeText(english_, text), value) << text;

  // A closing parenthesis is enough to make the number negative, and a second sign ends it. The
  // last text is 2^32 + 1, which must stop at INT32_MAX and not wrap round to 1.
  const std::pair<const char*, int32_t> integers[] = {
      {" (1,234)", -1234},      {"+12-3", 12}, {"7)", -7}, {"x1", 0}, {"-2147483648", INT32_MIN},
      {"4294967297", INT32_MAX}};
  for (const auto& [text, value] : integers)
    EXPECT_EQ(ParseIntegerText(english_, text), value) << text;

  // Numbers are read more loosely than integers: leading words are skipped, and a minus between
  // digits is passed over, so "1-2" is 12. An exponent that would overflow is ignored, which
  // leaves the 2 of "2e999".
  const std::pair<const char*, double> numbers[] = {{"$(1,234.50)", -1234.5},
                                                    {"-1.5e-2", -0.015},
                                                    {"1.23e+04", 12300},
                                                    {"25%", 0.25},
                                                    {"2e999", 2},
                                                    {"price 12", 12},
                                                    {"1-2", 12}};
  for (const auto& [text, value] : numbers)
    EXPECT_DOUBLE_EQ(ParseNumberText(english_, text), value) << text;
}

}  // namespace
}  // namespace kestrune::engine
