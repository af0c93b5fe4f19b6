/*
 * Compares what the exported iterators return with lists of names built beside them. One helper
 * moves an iterator at random and keeps its own place in the list, so the seams between stored and
 * unsaved names are crossed in both directions. The other tests write a record message by message,
 * then check that the terms of a field, highlighter, note or popup are told apart and that dates
 * with shortened texts are each visited once.
 */
#include <random>

#include "tests/client/support/client_test.h"

namespace kestrune::test {
namespace {

using testing::ElementsAre;

// Moves at random, near and far, and compares every answer with the place in `names`.
void ExpectWalksLike(IteratorHandle* iterator, const Texts& names) {
  // NamesOf leaves the iterator on the last name, where `place` starts. The list must be sorted
  // and hold at least 22 names, as the end of this function uses places 20 and 21.
  ASSERT_EQ(NamesOf(iterator), names);
  std::mt19937 random(1);
  const int last = static_cast<int>(names.size()) - 1;
  int place = last;
  for (int step = 0; step < 1000; ++step) {
    const int skip = random() % 3 == 0 ? random() % 50 : 0;
    const std::pair<decltype(Kbx_Next)*, int> moves[] = {{Kbx_First, skip},
                                                         {Kbx_Last, last - skip},
                                                         {Kbx_Next, place + skip + 1},
                                                         {Kbx_Prev, place - skip - 1}};
    // About one move in ten jumps to an end; the others step with Next or Prev, which is why the
    // order of the table matters.
    const auto [move, target] = moves[random() % 10 == 0 ? random() % 2 : 2 + random() % 2];
    // A move past an end fails but still lands on that end: with 100 names, Next from place 98
    // with skip 4 aims at 103 and stops at 99.
    place = std::clamp(target, 0, last);
    char name[KBX_NAME_SIZE];
    ASSERT_EQ(move(iterator, skip, name), place == target ? STATUS_OK : STATUS_END_OF_DATA) << step;
    if (place == target) {
      ASSERT_EQ(name, names[place]) << step;
    }
  }
  // With the names of the test below, "mcaa" is not in the list, so Find goes on to "mcb"; Prev
  // then proves that Find moved the iterator.
  EXPECT_EQ(GetText(Kbx_Find, iterator, (names[20] + "a").c_str()), names[21]);
  EXPECT_EQ(GetText(Kbx_Prev, iterator, 0), names[20]);
}

using Iterators = ClientTest;

TEST_F(Iterators, WalkBothWaysAcrossTheirBatches) {
  const auto format = Sized<CharFormat>();
  // Gives styles, highlighters and terms the same names, so one expected list serves all three
  // iterators.
  const auto add = [&](const std::string& name) {
    Must(Kbx_AddCharStyle(infobase_, name.c_str(), &format, nullptr));
    Must(Kbx_AddHighlighter(infobase_, name.c_str(), &format, nullptr));
    Append(name);
  };
  Texts names;
  // Place 37 is "mdh", so alphabetical order equals the order of the index.
  for (int i = 0; i < 100; ++i) names.push_back({'m', char('a' + i / 10), char('a' + i % 10)});
  // Half are in the file and half only in memory, between names that the pattern leaves out.
  for (size_t i = 0; i < names.size(); i += 2) add(names[i]);
  add("before");
  add("outside");
  Reopen();
  for (size_t i = 1; i < names.size(); i += 2) add(names[i]);

  for (const auto create :
       {Kbx_CreateCharStyleIterator, Kbx_CreateHighlighterIterator, Kbx_CreateTermIterator}) {
    ExpectWalksLike(Get<IteratorHandle*>(create, infobase_, "m*"), names);
    EXPECT_EQ(GetText(Kbx_Last, Get<IteratorHandle*>(create, infobase_, "*"), 0), "outside");
    EXPECT_EQ(NamesOf(Get<IteratorHandle*>(create, infobase_, "m?b")).size(), 10u);
  }
}

TEST_F(Iterators, ListTheTermsOfOneItem) {
  const auto format = Sized<CharFormat>();
  const auto field = Get<ItemId>(Kbx_AddField, infobase_, "Field", FIELD_TYPE_TEXT,
                                 FIELD_INDEX_VALUES, &format, nullptr);
  const auto marker = Get<ItemId>(Kbx_AddHighlighter, infobase_, "Marker", &format);
  const auto group = Sized<GroupOpenData>();
  auto* record = Get<RecordHandle*>(Kbx_CreateRecord, infobase_, nullptr, &TEXT_LEVEL, nullptr);
  // A first value of 1 opens a field or highlighter and 0 closes it. The popup link opens a group
  // too, hence the group end before its link end.
  const std::tuple<int, uintptr_t, uintptr_t> messages[] = {
      {CONTENT_FIELD, 1, Value(&field)},
      {CONTENT_TEXT, Value("fig "), 4},
      {CONTENT_FIELD, 0, Value(&field)},
      {CONTENT_HIGHLIGHTER, 1, Value(&marker)},
      {CONTENT_TEXT, Value("hay "), 4},
      {CONTENT_HIGHLIGHTER, 0, Value(&marker)},
      {CONTENT_GROUP_BEGIN, Value(&group), 0},
      {CONTENT_TEXT, Value("nut "), 4},
      {CONTENT_GROUP_END, 0, 0},
      {CONTENT_POPUP_LINK, Value(&field), Value(&group)},
      {CONTENT_TEXT, Value("pea "), 4},
      {CONTENT_GROUP_END, 0, 0},
      {CONTENT_LINK_END, 0, 0},
  };
  for (const auto& [code, value1, value2] : messages)
    Must(Kbx_WriteRecord(record, code, value1, value2));
  Must(Kbx_CloseRecord(record));

  const auto names = [&](auto create, auto... item) {
    return NamesOf(Get<IteratorHandle*>(create, infobase_, item..., "*"));
  };
  EXPECT_THAT(names(Kbx_CreateFieldTermIterator, "Field"), ElementsAre("fig"));
  EXPECT_THAT(names(Kbx_CreateHighlighterTermIterator, "Marker"), ElementsAre("hay"));
  EXPECT_THAT(names(Kbx_CreateNoteTermIterator), ElementsAre("nut"));
  EXPECT_THAT(names(Kbx_CreatePopupTermIterator), ElementsAre("pea"));
  EXPECT_THAT(names(Kbx_CreateGroupIterator), ElementsAre());
  IteratorHandle* none = nullptr;
  EXPECT_EQ(Kbx_CreateFieldTermIterator(infobase_, "Marker", "*", &none), STATUS_NOT_FOUND);
}

// Their texts leave out the century, so that none leads back to its own value.
TEST_F(Iterators, WalkEveryValueOnce) {
  const auto format = Sized<CharFormat>();
  const auto field = Get<ItemId>(Kbx_AddField, infobase_, "Day", FIELD_TYPE_DATE,
                                 FIELD_INDEX_VALUES, &format, "m/d/y");
  auto* record = Get<RecordHandle*>(Kbx_CreateRecord, infobase_, nullptr, &TEXT_LEVEL, nullptr);
  Texts expected;
  for (int year = 2110; year < 2150; ++year) {
    const std::string date = "3/4/" + std::to_string(year);
    Must(Kbx_WriteRecord(record, CONTENT_FIELD, 1, Value(&field)));
    Must(Kbx_WriteRecord(record, CONTENT_TEXT, Value(date.data()), date.size()));
    Must(Kbx_WriteRecord(record, CONTENT_FIELD, 0, Value(&field)));
    expected.push_back("3/4/" + std::to_string(year % 100));
  }
  Must(Kbx_CloseRecord(record));

  auto* days = Get<IteratorHandle*>(Kbx_CreateFieldTermIterator, infobase_, "Day", "*");
  EXPECT_EQ(NamesOf(days), expected);
  EXPECT_EQ(GetText(Kbx_Find, days, "1/1/2130"), "3/4/30");
  // Find stopped at place 20; skipping 19 and stepping one more leads back to place 0.
  EXPECT_EQ(GetText(Kbx_Prev, days, 19), "3/4/10");
}

}  // namespace
}  // namespace kestrune::test
