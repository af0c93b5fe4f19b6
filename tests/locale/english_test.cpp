/*
 * Checks the English language tables in KBXENU.DLL against known sizes and sample rows. The
 * fixture loads the library anew for each test, and the tests fetch tables from it by name, either
 * as raw bytes or as rows of 16-bit numbers. A missing library or table throws from value(), which
 * fails the test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/system/ascii.h"
#include "platform/system/module.h"

namespace kestrune::test {
namespace {

using testing::ElementsAre;
using Row = std::vector<uint16_t>;

class EnglishTables : public testing::Test {
 protected:
  ByteView Table(const std::string& name) const {
    return library_.Resource("ENU_10_" + name).value();
  }

  // A table is a flat run of 16-bit numbers, row after row. In SORT, with 4 columns, column 1 of
  // 'A' (65) is at byte 2 * (65 * 4 + 1) = 522.
  Row RowOf(const std::string& name, size_t columns, size_t index) const {
    Row row;
    for (size_t i = 0; i < columns; ++i)
      row.push_back(LoadU16(Table(name), 2 * (index * columns + i)));
    return row;
  }

  const platform::Module library_ = platform::Module::Load("KBXENU.DLL").value();
};

TEST_F(EnglishTables, HaveTheirSizes) {
  // The sizes follow from the rows: SORT has 256 * 4 * 2 = 2048 bytes, INDEX 256 * 6 * 2 = 3072,
  // and LITERAL 259 * 2 = 518.
  const std::pair<const char*, size_t> sizes[] = {{"SORT", 2048},
                                                  {"UPPER2LOWER", 512},
                                                  {"CHARVALUES", 20},
                                                  {"AMPM", 16},
                                                  {"RANKVALUES", 8},
                                                  {"LONGMONTHNAMES", 87},
                                                  {"SHORTMONTHNAMES", 49},
                                                  {"DATEPICTURESTRINGS", 195},
                                                  {"TIMEPICTURESTRINGS", 57},
                                                  {"LONGPICTURESTRINGS", 10},
                                                  {"DOUBLEPICTURESTRINGS", 70},
                                                  {"INDEX", 3072},
                                                  {"SECURITY", 33},
                                                  {"LITERAL", 518}};
  for (const auto& [name, size] : sizes) EXPECT_EQ(Table(name).size(), size) << name;
}

// Accented letters share the weight of their base letter in the second column and differ in the
// third: 192 and 229 both have 'a', with 5 and 10. Bytes 198 and 223 stand for two letters, the
// first in the second column and the other in the first.
TEST_F(EnglishTables, WeighSignsLettersAndAccents) {
  const std::pair<uint8_t, Row> rows[] = {
      {0, {0, 0, 1, 0}},     {1, {0, 32, 1, 0}},      {'@', {0, 95, 1, 0}},
      {'A', {0, 97, 1, 0}},  {'z', {0, 122, 1, 0}},   {'[', {0, 123, 1, 0}},
      {'^', {0, 126, 1, 0}}, {'_', {0, 128, 1, 0}},   {'`', {0, 129, 1, 0}},
      {'{', {0, 130, 1, 0}}, {128, {0, 135, 1, 0}},   {191, {0, 198, 1, 0}},
      {192, {0, 'a', 5, 0}}, {198, {'e', 'a', 3, 0}}, {199, {0, 'c', 12, 0}},
      {208, {0, 'd', 2, 0}}, {215, {0, 199, 1, 0}},   {216, {0, 'o', 11, 0}},
      {222, {0, 't', 2, 0}}, {223, {'s', 's', 3, 0}}, {229, {0, 'a', 10, 0}},
      {241, {0, 'n', 9, 0}}, {247, {0, 200, 1, 0}},   {251, {0, 'u', 7, 0}},
      {253, {0, 'y', 4, 0}}, {255, {0, 'y', 8, 0}}};
  for (const auto& [byte, row] : rows) EXPECT_EQ(RowOf("SORT", 4, byte), row) << int{byte};
}

TEST_F(EnglishTables, ClassifyLettersDigitsAndJoiners) {
  const std::pair<uint8_t, Row> rows[] = {{'q', {5, 1, 0, 0, 0, 0}},  {255, {5, 1, 0, 0, 0, 0}},
                                          {'7', {3, 1, 0, 0, 0, 0}},  {'.', {1, 0, 6, 6, 2, 0}},
                                          {'\'', {1, 0, 4, 4, 0, 0}}, {'-', {1, 2, 0, 0, 2, 0}},
                                          {215, {1, 0, 0, 0, 0, 0}},  {'_', {1, 0, 0, 0, 0, 0}}};
  for (const auto& [byte, row] : rows) EXPECT_EQ(RowOf("INDEX", 6, byte), row) << int{byte};
}

TEST_F(EnglishTables, GiveFrequentBytesTheSmallLiteralCodes) {
  const Row codes = RowOf("LITERAL", 259, 0);
  uint16_t expected = 1;
  // The explicit length of 16 keeps the zero byte in the middle, which would otherwise end the
  // string. Space must have code 1, the zero byte 11 and 'm' 16.
  for (const uint8_t byte : std::string_view(" etaoinsrh\0ldcum", 16))
    EXPECT_EQ(codes[byte], expected++);
  // Past the 256 bytes, the table has three more entries.
  EXPECT_THAT(Row(codes.begin() + 256, codes.end()), ElementsAre(257, 258, 259));
}

TEST_F(EnglishTables, ListAThousandDifferentWords) {
  std::vector<std::string_view> words;
  // An empty word ends the list, so the loop stops when a zero comes where the next word would
  // begin.
  for (auto rest = AsText(Table("GOWORDS")); rest.front() != '\0';)
    words.push_back(TakeUntil(rest, '\0'));
  ASSERT_EQ(words.size(), 1000u);
  // A set drops duplicates, so an equal count proves that no word occurs twice.
  EXPECT_EQ(std::set(words.begin(), words.end()).size(), 1000u);
  EXPECT_EQ(words.front(), "the");
  EXPECT_EQ(words.back(), "hope");
}

}  // namespace
}  // namespace kestrune::test
