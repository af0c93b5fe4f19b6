// The requests on a set: plain reads and changes, and the table of contents.
#include <malloc.h>

#include <algorithm>

#include "engine/storage/support/engine_heap.h"
#include "tests/engine/manager/query/sample_book.h"

namespace kestrune::test {

using namespace protocol;
namespace {

using Sets = SampleBook;

// Entries are named by index into records_, so a Hits list is an ascending list of record
// positions. Each request is checked against the same search done on two such lists.
TEST_F(Sets, LocateMapAndFindEntries) {
  EditAtRandom(100);
  const Hits ours = WithWord("sea"), theirs = WithWord("ship");
  const RecordSet set(book_, {Word("sea")}), other(book_, {Word("ship")});

  // The index reached and the comparison.
  const auto place_in = [](const Hits& hits, size_t record) {
    // Gives the index of the first hit at or after the record, with 0 for the record itself and 1
    // for a later one. A record past the last hit gives the last index with -1, and *place is then
    // not read. With hits {2, 5}, record 3 gives (1, 1), record 5 gives (1, 0) and record 7 gives
    // (1, -1).
    const auto place = std::ranges::lower_bound(hits, record);
    const bool past = place == hits.end();
    return std::pair<uint32_t, int>(place - hits.begin() - past, past ? -1 : *place != record);
  };
  // Asks about each record, not just the hits, so that gaps and both ends are covered. The
  // decrement inside the test lets the unsigned counter stop after 0.
  for (size_t record = records_.size(); record-- > 0;) {
    int16_t comparison;
    const auto located = Send(other, FE_LOCATE_SET_RECORD,
                              LocateSetRecordBlock{{}, &records_[record].path, 0, &comparison});
    EXPECT_EQ(std::pair(located.index, int{comparison}), place_in(theirs, record));
  }

  for (uint32_t n = 0; n < ours.size(); ++n) {
    // Mapping entry n must give the same answer as locating its record in the other set, so
    // place_in serves for both.
    const auto mapped = Send(set, FE_MAP_RECORD, MapRecordBlock{.other = other, .index = n});
    EXPECT_EQ(std::pair(mapped.other_index, int{mapped.comparison}), place_in(theirs, ours[n]));

    for (const bool forward : {true, false}) {
      // Walks from entry n itself to the nearest one that both sets hold. Going backward past 0
      // wraps `shared` to the largest size_t, which fails the bound just as running off the end
      // does. With ours {2, 5, 8}, theirs {5} and n = 2, backward ends at 1 and forward at 3,
      // which means nothing was found.
      size_t shared = n;
      while (shared < ours.size() && !Has(theirs, ours[shared])) shared += forward ? 1 : -1;
      FindSetRecordBlock find{.other = other, .start = n, .forward = forward};
      const int16_t result = Attempt(set, FE_FIND_SET_RECORD, find);
      ASSERT_EQ(result, shared < ours.size() ? FE_OK : FE_ERROR_INTERNAL);
      if (result != FE_OK) continue;
      // The unary plus hands the macro a copy of the value, so that it binds no reference to the
      // field itself.
      EXPECT_EQ(+find.index, shared);
      EXPECT_EQ(theirs[find.other_index], ours[shared]);
    }
  }

  // The random edits must have left at least one hit, or count - 1 would wrap round.
  const uint32_t count = ours.size();
  EXPECT_EQ(Attempt(set, FE_GET_SET_RECORD, GetSetRecordBlock{.index = count - 1}), FE_OK);
  EXPECT_EQ(Attempt(set, FE_GET_SET_RECORD, GetSetRecordBlock{.index = count}), FE_ERROR_INTERNAL);
  EXPECT_EQ(Attempt(set, FE_MAP_RECORD, MapRecordBlock{.other = nullptr}), FE_ERROR_INTERNAL);
}

TEST_F(Sets, TakeAndLoseRecordsAndRanges) {
  for (size_t i = 0; i < 7; ++i) Insert(i, {.words = {"sea"}});
  // `all` holds the seven records in order, so that index n in it is record n, while `set` starts
  // empty and takes ranges from it.
  const RecordSet all(book_, {{QN_ALL}}), set(book_, {});
  const auto change = [&](MethodCode code, uint32_t first, uint32_t count) {
    Send(set, code, SetRangeBlock{{}, all, first, count});
    return HitsOf(set);
  };
  // The reply gives the place of the record after the change. For a record that is not there
  // afterwards, it is the place where it would stand.
  const auto index_after = [&](MethodCode code, size_t record) {
    return Send(set, code, SetRecordBlock{.path = &records_[record].path}).index;
  };

  EXPECT_EQ(change(FE_ADD_SET_RECORDS, 0, 0), Hits{});
  EXPECT_EQ(change(FE_ADD_SET_RECORDS, 2, 1), Hits{2});
  // A count that runs past the end is cut short: 5 and 10 reach only records 5 and 6.
  EXPECT_EQ(change(FE_ADD_SET_RECORDS, 5, 10), (Hits{2, 5, 6}));
  EXPECT_EQ(change(FE_REMOVE_SET_RECORDS, 6, WHOLE_SET), (Hits{2, 5}));
  // Record 5 is already in {2, 5}, so adding it changes nothing and still reports index 1.
  EXPECT_EQ(index_after(FE_ADD_RECORD_TO_SET, 5), 1);
  EXPECT_EQ(index_after(FE_ADD_RECORD_TO_SET, 6), 2);
  EXPECT_EQ(index_after(FE_ADD_RECORD_TO_SET, 0), 0);
  // Record 3 is absent from {0, 2, 5, 6} and would stand at index 2, before 5. Taking out 2 then
  // leaves {0, 5, 6}, with 5 at the index that 2 had.
  EXPECT_EQ(index_after(FE_REMOVE_RECORD_FROM_SET, 3), 2);
  EXPECT_EQ(index_after(FE_REMOVE_RECORD_FROM_SET, 2), 1);

  book_.Rollback();  // A set is a result, and no view of the infobase.
  EXPECT_EQ(HitsOf(set), (Hits{0, 5, 6}));
  EXPECT_EQ(change(FE_ADD_SET_RECORDS, 0, WHOLE_SET), HitsOf(all));
}

TEST_F(Sets, LockAllTheirRecordsOrNone) {
  for (size_t i = 0; i < 4; ++i) Insert(i, {.words = {"sea"}});
  // The second connection can build its set of the same four records only once they are committed.
  book_.Commit();
  const Infobase rival = engine_.Open("book.kbx");
  const RecordSet ours(book_, {{QN_ALL}}), theirs(rival, {{QN_ALL}});
  const auto lock = [](const RecordSet& set, uint32_t first, uint32_t count) {
    return Attempt(set, FE_LOCK_SET_RECORDS, LockSetRecordsBlock{{}, first, count});
  };
  // An empty range may start just past the last entry, but a range of one may not. A range that
  // starts inside the set is cut at its end, so the third call locks records 2 and 3.
  EXPECT_EQ(lock(ours, 4, 0), FE_OK);
  EXPECT_EQ(lock(ours, 4, 1), FE_ERROR_INTERNAL);
  EXPECT_EQ(lock(ours, 2, 10), FE_OK);
  // Record 1 is free and record 2 is held by the other connection, so the whole request fails. The
  // last lock below succeeds only if this failure has let go of record 1.
  EXPECT_EQ(lock(theirs, 1, 2), FE_ERROR_CLAIMED);
  EXPECT_EQ(lock(theirs, 0, 1), FE_OK);
  EXPECT_EQ(lock(ours, 1, 1), FE_OK);
}

TEST_F(Sets, LeaveNoMemoryBehind) {
  EditAtRandom(100);
  book_.Commit();
  const auto memory_after = [&](int rounds) {
    while (rounds-- > 0) {
      // Each round builds and drops a set through wildcard, NOT and scoped nodes, so that their
      // working memory counts too.
      const RecordSet set(book_, {Word("s*"), Word("the"), {QN_NOT}, {QN_SCOPED_AND, levels_[2]}});
      Send(set, FE_LOAD_HEADINGS, LoadHeadingsBlock{.hits = set, .level_id = levels_[3]});
      // QN_AND follows a single operand here. The result is ignored, since only what the request
      // leaves allocated matters.
      NodeList malformed({Word("sea"), {QN_AND}});
      Attempt(book_, FE_CREATE_SET, CreateSetBlock{.nodes = malformed.First()});
    }
    return mallinfo2().uordblks + engine::GetHeapSystemBytes();
  };
  // The first 50 rounds let caches and pools reach their size. After that even a small leak shows:
  // 3 bytes a round would make 6000 in 2000 rounds, above the 4096 allowed.
  const size_t settled = memory_after(50);
  EXPECT_LE(memory_after(2000), settled + 4096);
}

class Contents : public SampleBook {
 protected:
  // A unit runs from its heading up to, but not including, UnitEnd, so a hit on the heading itself
  // counts.
  bool HoldsHit(size_t heading, const Hits& hits) const {
    return std::ranges::any_of(hits,
                               [&](size_t i) { return heading <= i && i < UnitEnd(heading); });
  }

  // The headings in a branch whose units hold one of `hits`.
  Hits Headings(size_t heading, bool children_only, const Hits& hits) const {
    Hits found;
    // For children, the step goes from the end of one unit to the next and so passes over what
    // lies deeper. With depths 1, 2, 3, 2, the children of record 0 are 1 and 3, and its
    // descendants 1, 2 and 3.
    for (size_t i = heading + 1; i < UnitEnd(heading); i = children_only ? UnitEnd(i) : i + 1) {
      if (records_[i].depth != BODY && HoldsHit(i, hits)) found.push_back(i);
    }
    return found;
  }

  // Opens and closes every branch. A null `hit_set` leaves out no heading.
  void CheckOutline(EngineObjectHandle* hit_set, const Hits& hits) {
    const Hits headings = Scan([](auto& record) { return record.depth != BODY; });
    const RecordSet view(book_, {});
    for (size_t depth = 1; depth < BODY; ++depth) {
      Send(view, FE_LOAD_HEADINGS, LoadHeadingsBlock{{}, hit_set, levels_[depth]});
      ASSERT_EQ(HitsOf(view), Filter(headings, [&](size_t i) {
                  return records_[i].depth <= depth && HoldsHit(i, hits);
                }));
    }
    // Headings without a hit are checked as well, since a branch may be asked about even when the
    // view would not show it.
    for (const size_t heading : headings) CheckBranch(heading, hit_set, hits);
  }

  void CheckBranch(size_t heading, EngineObjectHandle* hit_set, const Hits& hits) {
    SCOPED_TRACE(heading);
    const RecordPath* path = &records_[heading].path;
    const Hits children = Headings(heading, true, hits), all = Headings(heading, false, hits);
    const RecordSet view(book_, {});
    // `children` is already narrowed to the hits, so a heading whose children hold none must
    // report that it has no children, whatever the view shows.
    const auto expect_state = [&](uint16_t with_children) {
      EXPECT_EQ(Send(view, FE_GET_BRANCH_PLUS_MINUS, BranchPlusMinusBlock{{}, hit_set, path}).state,
                children.empty() ? BRANCH_NO_CHILDREN : with_children);
    };

    // The order matters: the view is empty at first, then holds the children, and then gains the
    // deeper headings. The children are added a second time with the descendants and must not
    // appear twice.
    expect_state(BRANCH_CHILDREN_HIDDEN);
    Send(view, FE_ADD_CHILDREN, AddBranchBlock{{}, hit_set, path});
    EXPECT_EQ(HitsOf(view), children);
    expect_state(BRANCH_CHILDREN_SHOWN);
    Send(view, FE_ADD_DESCENDANTS, AddBranchBlock{{}, hit_set, path});
    EXPECT_EQ(HitsOf(view), all);

    const RecordSet everything(book_, {{QN_ALL}});
    // The count takes in the heading itself, while the removal below spares it. For a heading at 4
    // whose unit ends at 9, the count is 5 and records 5 to 8 go.
    EXPECT_EQ(Send(everything, FE_GET_BRANCH_CHILDREN, BranchChildrenBlock{.path = path}).count,
              UnitEnd(heading) - heading);
    Send(everything, FE_REMOVE_CHILDREN, RecordPathBlock{.path = path});
    EXPECT_EQ(HitsOf(everything), Filter(Scan([](auto&) { return true; }), [&](size_t i) {
                return i <= heading || i >= UnitEnd(heading);
              }));
  }
};

TEST_F(Contents, FollowTheOutline) {
  AtEveryStage([&] { CheckOutline(nullptr, Scan([](auto&) { return true; })); });
}

TEST_F(Contents, ShowOnlyTheHeadingsAboveHits) {
  AtEveryStage([&] {
    for (const char* word : {"salt", "tidy", "whale"}) {
      SCOPED_TRACE(word);
      // The temporary set lives until the end of this full expression, so its handle stays valid
      // throughout the check.
      CheckOutline(RecordSet(book_, {Word(word)}), WithWord(word));
    }
  });
}

TEST_F(Contents, HaveNoBranchAtABodyRecord) {
  Insert(0, {.words = {"sea"}});
  const RecordSet view(book_, {{QN_ALL}});
  // A body record is a real place without children, so asking for its state succeeds. The path of
  // `missing` must lead to no record, and there the same request fails.
  const RecordPath *body = &records_[0].path, missing{1, {99}};
  EXPECT_EQ(Send(view, FE_GET_BRANCH_PLUS_MINUS, BranchPlusMinusBlock{.path = body}).state,
            BRANCH_NO_CHILDREN);
  EXPECT_EQ(Attempt(view, FE_GET_BRANCH_PLUS_MINUS, BranchPlusMinusBlock{.path = &missing}),
            FE_ERROR_INTERNAL);
  EXPECT_EQ(Attempt(view, FE_GET_BRANCH_CHILDREN, BranchChildrenBlock{.path = body}),
            FE_ERROR_INTERNAL);
}

}  // namespace
}  // namespace kestrune::test
