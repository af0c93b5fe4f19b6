/*
 * Checks, against a real infobase, which records sets and views hold, how they are numbered and
 * where hits are marked. SetsAndViews starts from the empty infobase of ClientTest; Outline fills
 * it with nine records whose indexes in appended_ the tests use as fixed numbers. A set counts its
 * records from 0 and a view from 1, so index 8 is position 9 in a view of all records. Sets and
 * views are made after Reopen, which replaces infobase_. Must and Get throw on a failed call, so
 * expected failures compare the status directly.
 */
#include "tests/client/support/client_test.h"

namespace kestrune::test {
namespace {

using testing::ElementsAre;

// `marked` is the query set whose hits a read of a set reports. A view reports the hits of its own
// search instead, as AViewShowsTheUnionOfWhatIsSelected checks.
ReadOptions WholeContent(SetHandle* marked = nullptr) {
  auto options = Sized<ReadOptions>();
  options.all_content = 1;
  options.query_set = marked;
  return options;
}

class SetsAndViews : public ClientTest {
 protected:
  ViewHandle* NewView(uint32_t sets) {
    auto* view = Get<ViewHandle*>(KbxX_CreateView, infobase_, nullptr, nullptr);
    const ReadOptions options = WholeContent();
    Must(KbxX_Select(view, &options));
    Must(KbxX_SetViewedSets(view, sets));
    return view;
  }
};

// By index in appended_: 0 B1, 1 C1, 2 red fox, 3 C2, 4 blue fox, 5 red hen, 6 B2, 7 C3, 8 blue
// hen. A record put in between shifts the positions and counts expected below.
class Outline : public SetsAndViews {
 protected:
  Outline() {
    const ItemId book = AddLevel("Book");
    const ItemId chapter = AddLevel("Chapter");
    Append("B1", book);
    Append("C1", chapter);
    Append("red fox");
    Append("C2", chapter);
    Append("blue fox");
    Append("red hen");
    Append("B2", book);
    Append("C3", chapter);
    Append("blue hen");
    Reopen();
  }
};

// The hits are the indexes 1, 4, 7 up to 5998, 2000 in all. Hit n, counted from 0, has index 3n +
// 1 and so position 3n + 2 in the view.
TEST_F(SetsAndViews, AreWalkedBothWaysOverManyPages) {
  constexpr uint32_t COUNT = 6000;
  for (uint32_t i = 0; i < COUNT; ++i) Append(i % 3 == 1 ? "hit" : "miss");
  Reopen();
  SetHandle* hits = Search("hit");
  ASSERT_EQ(Kbx_GetRecordCount(hits), COUNT / 3);
  const auto expect_hit = [&](uint32_t hit) {
    ASSERT_EQ(Get<RecordId>(Kbx_GetRecordID, hits, hit), appended_[3 * hit + 1]) << hit;
  };
  for (uint32_t hit = 0; hit < COUNT / 3; ++hit) expect_hit(hit);
  for (uint32_t hit = COUNT / 3; hit-- > 0;) expect_hit(hit);

  ViewHandle* view = NewView(VIEW_ALL_RECORDS);
  Must(KbxX_Search(view, "hit"));
  for (const auto& [start, step, first] :
       {std::tuple(FIND_FIRST_HIT, FIND_NEXT_HIT, 2u),
        std::tuple(FIND_LAST_HIT, FIND_PREVIOUS_HIT, COUNT - 1)}) {
    auto position = Get<uint32_t>(KbxX_FindRecord, view, start, 0);
    for (uint32_t i = 0; i < COUNT / 3; ++i) {
      ASSERT_EQ(position, step == FIND_NEXT_HIT ? first + 3 * i : first - 3 * i);
      // Position 2 is hit 1, 5 is hit 2, and 5999 is 1999 + 1 = hit 2000.
      ASSERT_EQ(Get<uint32_t>(KbxX_GetHitNumber, view, position), position / 3 + 1);
      // The old position goes in by value before the new one is written over it. At the end of the
      // walk the call must fail, not start over from the other side.
      ASSERT_EQ(KbxX_FindRecord(view, step, position, &position),
                i + 1 < COUNT / 3 ? STATUS_OK : STATUS_FAILED);
    }
  }
}

TEST_F(Outline, SetsAreCombinedAndSearched) {
  auto* set = Get<SetHandle*>(Kbx_CreateEmptySet, infobase_);
  // Takes three records from index 3 on: C2, blue fox and red hen.
  Must(Kbx_AddSetRecords(set, AllRecords(), 3, 3));
  // A set keeps the order of the infobase, not that of adding: red fox goes in at 0, which moves
  // C2 to 1, where it is then removed.
  EXPECT_EQ(Get<uint32_t>(Kbx_AddRecord, set, &appended_[2]), 0u);
  EXPECT_EQ(Get<uint32_t>(Kbx_RemoveRecord, set, &appended_[3]), 1u);
  Must(Kbx_RemoveSetRecords(set, Search("blue"), 0, 1));
  EXPECT_THAT(TextsOf(set), ElementsAre("red fox", "red hen"));
  Must(Kbx_LockSetRecords(set, 0, 2));

  // The set now holds the indexes 2 and 5. Index 3 is absent, so the answer is its successor at 1;
  // 8 lies behind them all and gets the last position, also 1.
  const std::tuple<uint32_t, uint32_t, int> places[] = {
      {5, 1, KBX_FOUND}, {3, 1, KBX_NEXT_AFTER}, {8, 1, KBX_ALL_BEFORE}};
  for (const auto& [record, expected_position, comparison] : places) {
    uint32_t position = 99;
    EXPECT_EQ(Get<int>(Kbx_FindRecordByID, set, &appended_[record], &position), comparison);
    // Puts 99 back, so that the next check fails if Kbx_MapRecord writes no position.
    EXPECT_EQ(std::exchange(position, 99), expected_position);
    EXPECT_EQ(Get<int>(Kbx_MapRecord, AllRecords(), record, set, &position), comparison);
    EXPECT_EQ(position, expected_position);
  }

  // This set belongs to a second handle of the same file, and sets of different handles do not
  // combine.
  auto* foreign = Get<SetHandle*>(Kbx_CreateUniverseSet, OpenAgain());
  EXPECT_EQ(Kbx_AddSetRecords(set, foreign, 0, 1), STATUS_FAILED);
}

TEST_F(Outline, ARunOfRecordsIsReadWithItsHits) {
  const ReadOptions options = WholeContent(Search("red fox"));
  std::string text;
  // A count of 0 reads nothing and still succeeds.
  Must(Kbx_ReadSetRecords(AllRecords(), 2, 0, &options, CollectText, &text));
  Must(Kbx_ReadSetRecords(AllRecords(), 2, 3, &options, CollectText, &text));
  // Two records are asked for but one is left: blue hen is delivered before the status reports the
  // end.
  EXPECT_EQ(Kbx_ReadSetRecords(AllRecords(), 8, 2, &options, CollectText, &text),
            STATUS_END_OF_DATA);
  EXPECT_EQ(text, "[red] [fox]\nC2\nblue fox\nblue hen\n");
}

TEST_F(Outline, BranchesOfASetExpandAndCollapse) {
  EXPECT_THAT(TextsOf(Get<SetHandle*>(Kbx_CreateHeadingSet, infobase_, 99, 0)),
              ElementsAre("B1", "C1", "C2", "B2", "C3"));
  auto* set = Get<SetHandle*>(Kbx_CreateHeadingSet, infobase_, 1, 0);
  EXPECT_EQ(Get<int>(Kbx_GetBranchPlusMinus, set, 0, nullptr), KBX_BRANCH_CAN_EXPAND);
  Must(Kbx_AddChildren(set, 0, false, nullptr));
  EXPECT_THAT(TextsOf(set), ElementsAre("B1", "C1", "C2", "B2"));
  EXPECT_EQ(Get<int>(Kbx_GetBranchPlusMinus, set, 0, nullptr), KBX_BRANCH_CAN_COLLAPSE);
  // C1 has red fox below it but no heading, which makes it a leaf.
  EXPECT_EQ(Get<int>(Kbx_GetBranchPlusMinus, set, 1, nullptr), KBX_BRANCH_LEAF);
  // B1 has three text records below it: red fox, blue fox and red hen. One of them contains hen.
  EXPECT_EQ(Get<uint32_t>(Kbx_GetBranchChildren, set, 0, nullptr), 3u);
  EXPECT_EQ(Get<uint32_t>(Kbx_GetBranchChildren, set, 0, Search("hen")), 1u);
  Must(Kbx_RemoveChildren(set, 0));
  // Of the two chapters C2 alone has a hen below it, so C1 stays out.
  Must(Kbx_AddChildren(set, 0, true, Search("hen")));
  EXPECT_THAT(TextsOf(set), ElementsAre("B1", "C2", "B2"));
}

TEST_F(Outline, ASearchIsWatchedAndItsQueryReplaced) {
  struct Watcher {
    Texts queries;  // Each is handed in when the one before is done.
    std::vector<uint32_t> counts = {};
    int calls = 0;
  };
  const QueryProgressCallback watch = [](void* value, SetHandle* set, int phase,
                                         const char** next) -> int {
    Watcher& watcher = *static_cast<Watcher*>(value);
    // The limit on calls ends a query that would otherwise report progress for ever.
    if (phase != QUERY_PHASE_DONE) return ++watcher.calls < 10000;
    watcher.counts.push_back(Kbx_GetRecordCount(set));
    // With four queries in the list the fifth count ends the chain. After the first count, of
    // "red", the index is 1 - 1 = 0, so "red | hen" comes next.
    if (watcher.counts.size() > watcher.queries.size()) return 0;
    *next = watcher.queries[watcher.counts.size() - 1].c_str();
    return 1;
  };
  Watcher watcher{{"red | hen", "red [", "", "blue hen"}};
  auto* set = Get<SetHandle*>(Kbx_AsyncCreateQuerySet, infobase_, "red", watch, &watcher);
  // A query with an open bracket counts 0 records and does not stop the ones after it.
  EXPECT_THAT(watcher.counts, ElementsAre(2, 3, 0, 0, 1));
  const ReadOptions options = WholeContent(set);
  EXPECT_THAT(TextsOf(set, &options), ElementsAre("[blue] [hen]"));
}

TEST_F(Outline, AViewShowsTheUnionOfWhatIsSelected) {
  ViewHandle* view = NewView(0);
  Must(KbxX_SetHeadingDepth(view, 1));
  Must(KbxX_Search(view, "red"));
  EXPECT_THAT(TextsOf(view), ElementsAre());
  EXPECT_EQ(Get<uint32_t>(KbxX_GetTagCount, view), 0u);

  Must(KbxX_SetViewedSets(view, VIEW_ALL_RECORDS | VIEW_HITS));
  // Tags the positions 7 to 9, and the next call takes 8 out again, which leaves B2 and blue hen.
  Must(KbxX_Tag(view, true, 7, 3));
  Must(KbxX_Tag(view, false, 8, 1));
  EXPECT_EQ(Get<uint32_t>(KbxX_GetTagCount, view), 2u);
  EXPECT_TRUE(Get<int>(KbxX_IsRecordTagged, view, 9));
  EXPECT_FALSE(Get<int>(KbxX_IsRecordTagged, view, 8));

  const ReadOptions marked = WholeContent(AllRecords());
  Must(KbxX_Select(view, &marked));
  Must(KbxX_SetViewedSets(view, VIEW_HEADINGS | VIEW_HITS | VIEW_TAGGED));
  // B2 is both a heading and tagged but is listed once. The brackets follow the search for red,
  // although the options name a set of all records.
  EXPECT_THAT(TextsOf(view), ElementsAre("B1", "[red] fox", "[red] hen", "B2", "blue hen"));
  Must(KbxX_Search(view, "blue fox"));
  // Positions follow the current list: B1, blue fox, B2, blue hen. Without its tag blue hen has no
  // reason left to be shown.
  Must(KbxX_Tag(view, false, 4, 1));
  EXPECT_THAT(TextsOf(view), ElementsAre("B1", "[blue] [fox]", "B2"));

  uint32_t position = 0;
  // Red hen is not in the list, so the position is that of the next record shown, B2.
  EXPECT_EQ(Get<int>(KbxX_FindRecordByID, view, &appended_[5], &position), KBX_NEXT_AFTER);
  EXPECT_EQ(Get<RecordId>(KbxX_GetRecordID, view, position), appended_[6]);
  EXPECT_EQ(KbxX_ReadRecord(view, 0, CollectText, nullptr), STATUS_END_OF_DATA);
  EXPECT_EQ(KbxX_ReadRecord(view, 4, CollectText, nullptr), STATUS_END_OF_DATA);
}

TEST_F(Outline, AViewsHeadingsFollowItsHits) {
  ViewHandle* view = NewView(VIEW_HEADINGS);
  Must(KbxX_AddChildren(view, 1, false));
  Must(KbxX_SetHeadingDepth(view, 1));
  // Setting the depth has closed B1 again, so C3 is the one chapter in the list.
  Must(KbxX_AddChildren(view, 2, false));
  EXPECT_THAT(TextsOf(view), ElementsAre("B1", "B2", "C3"));

  Must(KbxX_SetHeadingsWithHits(view, true));
  EXPECT_THAT(TextsOf(view), ElementsAre());
  Must(KbxX_Search(view, "red"));
  EXPECT_EQ(Get<uint32_t>(KbxX_GetBranchHits, view, 1), 2u);
  Must(KbxX_Search(view, "blue fox"));
  EXPECT_EQ(Get<int>(KbxX_GetBranchPlusMinus, view, 1), KBX_BRANCH_CAN_EXPAND);
  Must(KbxX_AddChildren(view, 1, false));
  EXPECT_THAT(TextsOf(view), ElementsAre("B1", "C2"));
  EXPECT_EQ(Get<int>(KbxX_GetBranchPlusMinus, view, 1), KBX_BRANCH_CAN_COLLAPSE);
  Must(KbxX_RemoveChildren(view, 1));
  EXPECT_THAT(TextsOf(view), ElementsAre("B1"));
}

TEST_F(Outline, AViewCountsAndFindsHitsFromAnyPosition) {
  ViewHandle* view = NewView(VIEW_ALL_RECORDS);
  uint32_t found = 0;
  // Without a search the status is STATUS_END_OF_DATA; with hits, but none in the wanted
  // direction, it is STATUS_FAILED.
  EXPECT_EQ(KbxX_FindRecord(view, FIND_FIRST_HIT, 0, &found), STATUS_END_OF_DATA);
  EXPECT_EQ(Get<uint32_t>(KbxX_GetHitNumber, view, 5), 0u);

  Must(KbxX_Search(view, "red"));
  std::vector<uint32_t> numbers;
  for (uint32_t position = 1; position <= 9; ++position) {
    numbers.push_back(Get<uint32_t>(KbxX_GetHitNumber, view, position));
  }
  // The number counts the hits at or before a position. They lie at 3 and 6, so 5 gives 1 and 9
  // gives 2.
  EXPECT_THAT(numbers, ElementsAre(0, 0, 1, 1, 1, 2, 2, 2, 2));
  EXPECT_EQ(Get<uint32_t>(KbxX_FindRecord, view, FIND_NEXT_HIT, 0), 3u);
  EXPECT_EQ(Get<uint32_t>(KbxX_FindRecord, view, FIND_PREVIOUS_HIT, 9), 6u);
  EXPECT_EQ(KbxX_FindRecord(view, FIND_PREVIOUS_HIT, 1, &found), STATUS_FAILED);
  EXPECT_EQ(KbxX_FindRecord(view, FIND_NEXT_HIT, 9, &found), STATUS_FAILED);
}

}  // namespace
}  // namespace kestrune::test
