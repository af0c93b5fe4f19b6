// The stored forms of the record classes, and what no request shows of them.
#include <gtest/gtest.h>

#include "engine/manager/model/key_matchers.h"
#include "engine/storage/index/record_factory.h"
#include "engine/storage/support/errmsg.h"
#include "tests/engine/manager/support/engine_fixture.h"

namespace kestrune::engine {
namespace {

// Works on entries built by hand and opens no infobase, so a failure here points at the entry
// classes themselves and not at the requests above them.
class RecordClasses : public testing::Test {
 protected:
  test::TestEngine engine_;
  const Language language_ = Language::Load("ENU", 10, 0);
};

TEST_F(RecordClasses, ARecordPacksAsItsFormatAndLayerDemand) {
  const struct {
    uint16_t format, layer;
    Bytes packed;
  } cases[] = {
      {10, BASE_LAYER, {1, 5, 0, 2, 3, 4, 6, 1}},
      {15, BASE_LAYER, {1, 5, 0, 2, 3, 4, 6, 1, 8, 9, 10}},
      {16, BASE_LAYER, {1, 5, 0, 2, 3, 4, 6, 1, 8}},
      {16, SHADOW_LAYER, {1, 5, 0, 0, 2, 3, 4, 6, 1, 8, 9, 10, 0x10}},
      {16, MEMORY_LAYER, {1, 5, 0, 0, 2, 3, 4, 6, 1, 7, 8, 9, 10, 0x10}},
  };
  // The same values go into each case, and only format and layer decide which are stored. Nearly
  // every field has a value of its own, so a byte shows its source: 7, the origin, appears in the
  // memory layer alone, and 9 and 10, the base copy, are absent in format 10 and in the base layer
  // of format 16.
  for (const auto& [format, layer, packed] : cases) {
    RecordEntry record(format, Tumbler{5});
    record.layer = layer;
    record.flags = CHANGED_CONTENT;
    record.level_id = 2;
    record.content = {3, 4};
    record.version = 6;
    record.marker = 1;
    record.origin = 7;
    record.record_id = 8;
    record.base_copy = {9, 10};
    EXPECT_EQ(record.Pack({format}), packed) << format << ' ' << layer;
    // Addresses are compared: the type must lead back to the very same layout object, not to an
    // equal one.
    EXPECT_EQ(&CreateRecordOfType(record.GetLayout())->GetLayout(), &record.GetLayout());
  }
}

TEST_F(RecordClasses, ANameKeyKeepsItsCapitalsBesideIt) {
  ItemNameEntry upper(language_), lower(language_);
  upper.name.Set("Abcdefgh Jk long");
  lower.name.Set("abcdefgh jk long");
  EXPECT_EQ(upper.name.key, lower.name.key);
  // One bit per character, lowest first: A at index 0 sets bit 0 of the first byte, J at index 9
  // sets bit 1 of the second. A name without capitals stores no mask at all.
  EXPECT_EQ(upper.name.case_mask, (Bytes{0x01, 0x02}));
  EXPECT_EQ(lower.name.case_mask, Bytes{});
  EXPECT_EQ(upper.name.Get(), "Abcdefgh Jk long");
}

TEST_F(RecordClasses, PasswordsAreScrambledAsTheFormatDemands) {
  const struct {
    uint16_t format;
    std::string stored, wrong_byte, wrong_length;
  } cases[] = {{10, "\x9F\x9E", "ERROR 19.709: ", "ERROR 19.715: "},
               {16, "\xA6\xC7", "ERROR 19.725: ", "ERROR 19.731: "}};
  for (const auto& [format, stored, wrong_byte, wrong_length] : cases) {
    SecurityEntry account;
    // Gives the error text of a refusal, or an empty string if the password is accepted. The text
    // tells which check refused.
    const auto check = [&](std::string_view text) {
      return ResultOf([&] { account.CheckPassword(text, format); }) ? std::string(LastErrorText())
                                                                    : "";
    };
    // An account without a password accepts any text. Once one is set, even the empty text is
    // refused, for its length.
    EXPECT_EQ(check("anything"), "");
    account.SetPassword("ab", format);
    EXPECT_EQ(account.password, stored);
    EXPECT_EQ(check("ab"), "");
    EXPECT_EQ(check("ac"), wrong_byte);
    EXPECT_EQ(check("abc"), wrong_length);
    EXPECT_EQ(check(""), wrong_length);
  }

  SecurityEntry account;
  account.SetPassword(std::string(27, 'a'), 16);
  // 27 characters are accepted and 28 are not, nor is a byte above 0x7F, whether alone or between
  // letters.
  for (const std::string& unfit :
       {std::string(28, 'a'), std::string("\xA5"), std::string("a\xC4z")}) {
    EXPECT_EQ(ResultOf([&] { account.SetPassword(unfit, 16); }), IMPOSSIBLE_ARGUMENT);
  }
  // A refused password leaves the earlier one, of 27 bytes, in place.
  EXPECT_EQ(account.password.size(), 27u);
}

TEST_F(RecordClasses, ATermPatternPlacesEachWord) {
  using enum KeyMatch;
  using namespace protocol;
  // In the order of the index, since the answers steer a scan: BEFORE and SKIP let it go on, PAST
  // says that nothing further can match.
  const char* const words[] = {"what", "why", "why?", "whys", "yes"};
  const struct {
    const char* term;
    Relation relation;
    std::vector<KeyMatch> places;
  } cases[] = {
      {"WHY?", QN_EQUAL, {BEFORE, SKIP, MATCH, MATCH, PAST}},
      {"w*\\?", QN_EQUAL, {SKIP, SKIP, MATCH, SKIP, PAST}},
      {"why\\?", QN_EQUAL, {BEFORE, BEFORE, MATCH, PAST, PAST}},
      {"why", QN_LESS, {MATCH, PAST, PAST, PAST, PAST}},
      {"why", QN_LESS_EQUAL, {MATCH, MATCH, PAST, PAST, PAST}},
      {"why", QN_NOT_EQUAL, {MATCH, SKIP, MATCH, MATCH, MATCH}},
      {"why", QN_GREATER, {BEFORE, SKIP, MATCH, MATCH, MATCH}},
      {"why", QN_GREATER_EQUAL, {BEFORE, MATCH, MATCH, MATCH, MATCH}},
  };
  // For "WHY?" case is ignored and the question mark stands for one character, so "why" is
  // skipped, "why?" and "whys" match, and "yes" is past. With a backslash the mark stands for
  // itself, and only "why?" matches.
  for (const auto& [term, relation, places] : cases) {
    TermPatternMatcher matcher(language_, 5, term, relation);
    const auto place = [&](uint32_t item_id, const char* word) {
      FieldWordEntry entry(item_id, language_.NormaliseWord(word));
      return matcher.Compare(entry);
    };
    for (size_t i = 0; i < places.size(); ++i) {
      EXPECT_EQ(place(5, words[i]), places[i]) << term << ' ' << relation << ' ' << words[i];
    }
    // The item is compared before the word, so even a fitting word of item 4 or 6 is outside the
    // range of item 5.
    EXPECT_EQ(place(4, "why"), BEFORE);
    EXPECT_EQ(place(6, "why"), PAST);
  }
}

}  // namespace
}  // namespace kestrune::engine
