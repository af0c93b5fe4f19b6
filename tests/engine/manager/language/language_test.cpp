/*
 * Compares the English language's sort keys, case rules, month names and formats with expected
 * values. The fixture's language_ answers most of the questions. Two tests instead overwrite the
 * language page in store_ and take a new Language from it with Language::Read, so that the changed
 * tables steer the results.
 */
#include <random>

#include "engine/manager/language/language_page.h"
#include "engine/manager/language/pictures.h"
#include "engine/manager/language/root_page.h"
#include "tests/engine/manager/language/english_store.h"

namespace kestrune::test {
namespace {

using namespace engine;
using EnglishLanguage = EnglishStore;

TEST(LocaleLibrary, ThatIsMissingOrNamedByAPathIsRefused) {
  const std::pair<const char*, uint16_t> cases[] = {
      {"ZZZ", 10}, {"ENU", 11}, {"ENU", 0}, {"", 10}, {"/../lib/libkbxenu", 10}};
  for (const auto& [code, table_set] : cases) {
    EXPECT_EQ(ResultOf([&, code = code, set = table_set] { Language::Load(code, set, 0); }), -140);
    EXPECT_TRUE(LastErrorText().starts_with("ERROR 8.129: ")) << code;
  }
  PagePool pool;
  VersionedPageStore store;
  const LevelGuard level(store);
  EXPECT_EQ(ResultOf([&] { BuildWordDictionary(store, "ZZZ", 10); }), -140);
  EXPECT_TRUE(LastErrorText().starts_with("ERROR 8.202: "));
  // The same table set loads under a lower-case code, so case does not matter here, while "ENU"
  // with table set 11 or 0 is refused above.
  EXPECT_EQ(Language::Load("enu", 10, 0x1000).SeparatorMask(), 0x11F00u);
}

TEST_F(EnglishLanguage, MakesSortKeysOfPrimaryThenReversedSecondaryWeights) {
  // Secondary weights follow the letters from last to first, and trailing weights of 1 are
  // dropped. In "\xE1pple" the accent is on the first letter, so its 4 comes after four 1s; in
  // "caf\xC9" it is on the last, so the 4 comes at once.
  const std::pair<std::string, std::string> cases[] = {
      {"Apple", "apple"},
      {"a 1", "a?P"},
      {"\xE1pple", "apple\1\1\1\1\4"},
      {"caf\xC9", "cafe\4"},
      {"\xC6on", "aeon\1\1\1\3"},
      {"ma\xDF", "mass\1\3"},
      {std::string(200, 'x'), std::string(126, 'x')}};
  for (const auto& [text, key] : cases) EXPECT_EQ(language_.EncodeSortKey(text), key) << text;
}

TEST_F(EnglishLanguage, DecodesEverySortKeyToTheLowerCaseText) {
  std::mt19937 random(1);
  for (int round = 0; round < 5000; ++round) {
    std::string text(random() % 60, ' ');
    for (char& c : text) c = static_cast<char>(1 + random() % 255);
    ASSERT_EQ(language_.DecodeSortKey(language_.EncodeSortKey(text)), language_.ToLower(text));
  }
  // Each \xE6 expands to two letters, so these 64 bytes need 1 + 2 * 63 = 127 primary weights and
  // must still come back whole.
  const std::string longest = "a" + std::string(63, '\xE6');
  EXPECT_EQ(language_.DecodeSortKey(language_.EncodeSortKey(longest)), longest);
  EXPECT_EQ(language_.DecodeSortKey("a\xFE"), "a?");
}

TEST_F(EnglishLanguage, SortsAContractionBehindItsFirstLetter) {
  {
    // The entry of 'c' now says that "ch" sorts as a letter of its own behind 'c'. That puts "cha"
    // after "cz" but still before "d".
    const PinnedPage page(store_, PageAccess::WRITE, store_.GetRoot(LANGUAGE_PAGE.root));
    StoreBytes(page.Data(), language_page::COLLATION + 'c' * language_page::COLLATION_SIZE,
               Bytes{'h', 'c', 0});
  }
  const Language language = Language::Read(store_);
  EXPECT_LT(language.EncodeSortKey("cz"), language.EncodeSortKey("cha"));
  EXPECT_LT(language.EncodeSortKey("chz"), language.EncodeSortKey("d"));
  for (const char* word : {"much", "cache", "c"}) {
    EXPECT_EQ(language.DecodeSortKey(language.EncodeSortKey(word)), word);
  }
}

TEST_F(EnglishLanguage, ComparesWithoutCaseAndKnowsTheMonths) {
  EXPECT_EQ(language_.ToUpper("\xE9t\xE9 \xDF\xF7"), "\xC9T\xC9 \xDF\xF7");
  EXPECT_EQ(language_.CompareNoCase("\xC9T\xC9", "\xE9t\xE9"), 0);
  // The result is the difference of the first two lower-case letters that differ: 'c' - 'e' is -2.
  // A text that has ended counts as 0, which leaves 'c' itself in the next case.
  EXPECT_EQ(language_.CompareNoCase("abC", "ABe"), -2);
  EXPECT_EQ(language_.CompareNoCase("abC", "AB"), 'c');
  EXPECT_EQ(language_.PrefixLengthNoCase("Chapter", "CHAPEL"), 4u);
  for (const char* name : {"jan", "Jan", "JANUARY"}) EXPECT_EQ(language_.MonthNumber(name), 1);
  EXPECT_EQ(language_.MonthNumber("janu"), 0);
  EXPECT_EQ(language_.LongMonthName(12), "december");
  EXPECT_EQ(language_.ShortMonthName(13), "ERR");
}

TEST_F(EnglishLanguage, SurvivesAnyBytesInItsPage) {
  std::mt19937 random(2);
  const PinnedPage page(store_, PageAccess::WRITE, store_.GetRoot(LANGUAGE_PAGE.root));
  for (int round = 0; round < 300; ++round) {
    // Few different values make circular chains and endless expansions likely.
    const unsigned values = round % 2 ? 256 : 4;
    for (uint8_t& byte : Slice(page.Data(), DiskPage::HEADER_SIZE)) byte = random() % values;
    const Language language = Language::Read(store_);
    const std::string text(300, static_cast<char>(1 + round % 3));
    EXPECT_LE(language.DecodeSortKey(language.EncodeSortKey(text)).size(), 512u);
    EXPECT_GE(ParseDateText(language, {}, "7 March 1995"), 0);
    // This number has 309 digits before the point, and grouping by threads of three adds up to 102
    // separators, so the limit leaves room for a sign and decimals but not for a runaway loop.
    EXPECT_LT(NumberFormat(language, {}).Format(-1.7e308).size(), 500u);
    EXPECT_LT(DateFormat(language, {}).Format(-1).size(), 80u);
  }
}

}  // namespace
}  // namespace kestrune::test
