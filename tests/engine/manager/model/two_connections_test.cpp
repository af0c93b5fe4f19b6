// Two connections change one infobase, and `early_` commits first.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "tests/engine/manager/support/requests.h"

namespace kestrune::test {

using namespace protocol;
namespace {

// The members are built in the order of their declaration: the engine, then `early_`, then the
// items and records made through it, so the order matters. `late_` stays empty until `Connect`,
// which must follow the commit in `SetUp`, or the second connection would not find them.
class TwoConnections : public testing::Test {
 protected:
  // Both work on the infobase itself, or on one shadow of it.
  void Connect(bool shadow) {
    // The master is closed before its shadow is made. The IDs and paths taken from it still hold
    // in the shadow.
    if (shadow) {
      early_.Close();
      early_ = engine_.CreateShadow("shadow.kbx", "book.kbx");
    }
    late_.emplace(engine_.Open(shadow ? "shadow.kbx" : "book.kbx"));
  }
  void SetUp() override { early_.Commit(); }

  const Infobase& Late() const { return *late_; }
  Places WithWord(const std::string& word) { return Find(Late(), {{QN_WORD, text_, word}}); }
  void Join(const Infobase& book, uint32_t group) {
    Send(book, FE_ADD_RECORD_TO_GROUP, GroupRecordBlock{.item_id = group, .path = &first_});
  }

  TestEngine engine_;
  Infobase early_ = engine_.Create("book.kbx");
  std::optional<Infobase> late_;
  const uint32_t text_ = WholeTextItem(early_);
  const uint32_t chapter_ = AddLevel(early_, "Chapter");
  const uint32_t red_ = AddItem(early_, "Red", ITEM_GROUP);
  const uint32_t blue_ = AddItem(early_, "Blue", ITEM_GROUP);
  const RecordPath first_ = early_.AddRecord(nullptr, "old");
  const RecordPath second_ = early_.AddRecord(&first_, "other");
};

// Runs each test twice, on the infobase itself and on a shadow of it, with both connections open
// before the test starts.
class Racing : public TwoConnections, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TwoConnections::SetUp();
    Connect(GetParam());
  }

  // Both must have pending changes that meet. The rollback then drops those of the late
  // connection, so that it can go on from what the early one committed.
  void ExpectLateRefused() {
    early_.Commit();
    EXPECT_EQ(Attempt(Late(), FE_COMMIT, TransactionBlock{}), FE_ERROR_CLAIMED);
    Late().Rollback();
  }

  static void Destroy(const Infobase& book, const RecordPath& path) {
    Send(book, FE_DESTROY_RECORD, DestroyRecordBlock{.path = &path});
  }
};
INSTANTIATE_TEST_SUITE_P(OnInfobaseAndShadow, Racing, testing::Bool());

TEST_P(Racing, OfTwoRecordsAtOnePlaceTheLaterIsRefusedAndMayBeAddedAgain) {
  const RecordPath place = early_.AddRecord(&second_, "early");
  // Neither connection sees the pending record of the other, so both choose the same place.
  ASSERT_EQ(Late().AddRecord(&second_, "late"), place);
  ExpectLateRefused();
  EXPECT_EQ(WithWord("late"), Places{});

  // By now the late connection knows the early record, so the same request yields another place
  // and both texts are found.
  const RecordPath again = Late().AddRecord(&second_, "late");
  Late().Commit();
  EXPECT_EQ(Late().ReadRecord(place), "early");
  EXPECT_EQ(WithWord("early"), Places{PlaceOf(place)});
  EXPECT_EQ(WithWord("late"), Places{PlaceOf(again)});
}

TEST_P(Racing, AChangeToAnOvertakenRecordIsRefused) {
  // Each change is made afresh after the rollback of the one before. The last destroys the record
  // and puts another at the same place, which must not pass for an unrelated addition.
  const std::function<void()> late_changes[] = {
      [&] { Late().RewriteRecord(second_, "late"); },
      [&] { Destroy(Late(), second_); },
      [&] {
        Send(Late(), FE_SET_RECORD_LEVEL, RecordLevelBlock{.path = &second_, .level_id = chapter_});
      },
      [&] {
        Destroy(Late(), second_);
        ASSERT_EQ(Late().AddRecord(&first_, "late"), second_);
      },
  };
  std::string word = "early";
  for (const auto& late_change : late_changes) {
    late_change();
    // The word grows by a letter each round, "earlyy" and then "earlyyy", so a term left over from
    // an earlier round would show in the list below.
    early_.RewriteRecord(second_, word += 'y');
    ExpectLateRefused();
    EXPECT_EQ(Late().ReadRecord(second_), word);
    EXPECT_EQ(Terms(Late(), text_), (std::vector<std::string>{word, "old"}));
  }
}

TEST_P(Racing, ARecordThatCameAndWentLeavesAnotherAtItsPlaceIndexed) {
  const RecordPath place = early_.AddRecord(&second_, "same");
  // The late change cancels itself out, but it concerned the same word at the same place. Dropping
  // it must not take the early record's entry out of the index.
  Destroy(Late(), Late().AddRecord(&second_, "same"));
  ExpectLateRefused();
  EXPECT_EQ(WithWord("same"), Places{PlaceOf(place)});
}

TEST_P(Racing, ADestroyedRecordJoinsNoGroup) {
  Join(Late(), red_);
  Destroy(early_, first_);
  ExpectLateRefused();
  EXPECT_EQ(Find(Late(), {{QN_FIELD, red_}}), Places{});
}

TEST_P(Racing, ChangesThatDoNotMeetAllSurvive) {
  early_.RewriteRecord(first_, "new shared");
  Join(early_, red_);
  const RecordPath heading = early_.AddRecord(nullptr, "shared", chapter_);
  // Both connections touch the first record, but one changes its text and the group Red and the
  // other only the group Blue, so both commits succeed.
  Join(Late(), blue_);
  const RecordPath last = Late().AddRecord(&second_, "shared", chapter_);
  // Before the commits the late connection finds its own record only. Afterwards all three are
  // found, in the order of their places.
  EXPECT_EQ(WithWord("shared"), Places{PlaceOf(last)});
  early_.Commit();
  Late().Commit();

  EXPECT_EQ(Late().ReadRecord(first_), "new shared");
  EXPECT_EQ(WithWord("shared"), (Places{PlaceOf(heading), PlaceOf(first_), PlaceOf(last)}));
  EXPECT_EQ(Find(Late(), {{QN_LEVEL, chapter_}}), (Places{PlaceOf(heading), PlaceOf(last)}));
  EXPECT_EQ(RecordSet(Late(), {{QN_FIELD, blue_}}).GroupsOf(0),
            (NamedList{{red_, "Red"}, {blue_, "Blue"}}));
}

TEST_P(Racing, ARemovedFieldStaysRemoved) {
  const uint32_t field = AddItem(early_, "Tree", ITEM_FIELD);
  early_.Commit();
  // The late connection was opened before the field existed, and needs the refresh before it can
  // use it.
  Send(Late(), FE_REFRESH_VIREZUDU);
  Late().RewriteRecord(first_, InItem(field, "oak"));
  EXPECT_EQ(Find(Late(), {{QN_FIELD, field}}), Places{PlaceOf(first_)});
  Send(early_, FE_REMOVE_FIELD, ItemIdBlock{.item_id = field});
  early_.Commit();
  // This commit carries words for a field that is already gone. It succeeds, but must not bring
  // the field back.
  Late().Commit();
  EXPECT_EQ(Failure(Late(), FE_READ_FIELD, ReadFieldBlock{.item_id = field}), "-121 18.175");
}

TEST_P(Racing, ANameGivenElsewhereCountsEvenForWhatWasChangedHere) {
  const RecordPath heading = early_.AddRecord(nullptr, "heading", chapter_);
  early_.Commit();
  Send(Late(), FE_REFRESH_VIREZUDU);
  // The late connection now has pending changes of its own for the level and for the group. The
  // names given by the early one must still reach it, without another refresh.
  Destroy(Late(), heading);
  EXPECT_EQ(Find(Late(), {{QN_LEVEL, chapter_}}), Places{});
  Late().RewriteRecord(first_, InItem(red_, "marked"));
  EXPECT_EQ(Find(Late(), {{QN_FIELD, red_}}).size(), 1u);
  Send(early_, FE_RENAME_LEVEL, RenameLevelBlock{.old_name = "Chapter", .new_name = "Part"});
  Send(early_, FE_RENAME_FIELD, RenameFieldBlock{{}, "Red", ITEM_GROUP, "Pink", ITEM_GROUP});
  early_.Commit();

  EXPECT_EQ(Failure(Late(), FE_ADD_LEVEL, AddLevelBlock{.name = "Part"}), "-5 17.282");
  EXPECT_EQ(Levels(Late()).back(), (Named{chapter_, "Part"}));
  char name[NAME_SIZE];
  Send(Late(), FE_GET_FIELD_NAME, GetFieldNameBlock{.item_id = red_, .name = name});
  EXPECT_STREQ(name, "Pink");
}

TEST_F(TwoConnections, RecordIdsFollowOnAndNeverRepeat) {
  Connect(false);
  const auto add = [](const Infobase& book, RecordPath& after) -> uint32_t {
    after = book.AddRecord(&after, "text");
    return Send(book, FE_GET_RECORD_ID, GetRecordIdBlock{.path = &after}).record_id;
  };
  RecordPath front = first_;
  RecordPath back = second_;
  // The two records of the fixture have taken 1 and 2. The late connection, opened before these
  // were added, must then go on at 300.
  for (uint32_t id = 3; id < 300; ++id) ASSERT_EQ(add(early_, back), id);
  early_.Commit();
  EXPECT_EQ(add(Late(), front), 300u);

  std::set<uint32_t> ids;
  for (int i = 0; i < 300; ++i) {
    // One connection adds behind the first record and the other behind the last, so their places
    // do not meet. The late one never commits, yet 600 different IDs must come out.
    ids.insert({add(early_, back), add(Late(), front)});
    if (i % 70 == 69) early_.Commit();
  }
  EXPECT_EQ(ids.size(), 600u);
}

TEST_F(TwoConnections, ClaimsKeepTheOtherOutUntilTheCommit) {
  Connect(false);
  const RecordPathBlock lock{.path = &first_};
  const ItemIdBlock blue{.item_id = blue_};
  const GroupRecordBlock join{.item_id = blue_, .path = &second_};
  const RecordLevelBlock move{.path = &second_, .level_id = chapter_};
  const AddFieldBlock add{.name = "tree", .kind = ITEM_FIELD};
  Send(early_, FE_LOCK_RECORD, lock);
  Send(early_, FE_CLAIM_FIELD_NAME, blue);
  Send(early_, FE_CLAIM_LEVEL_NAME, LevelIdBlock{.level_id = chapter_});
  AddItem(early_, "Tree", ITEM_FIELD);

  // All four are refused while the early transaction is open, the last with another error, as it
  // meets the claim on a level.
  EXPECT_EQ(Failure(Late(), FE_LOCK_RECORD, lock), "-4 41.157");
  EXPECT_EQ(Failure(Late(), FE_ADD_RECORD_TO_GROUP, join), "-4 41.157");
  EXPECT_EQ(Failure(Late(), FE_ADD_FIELD, add), "-4 41.157");
  EXPECT_EQ(Failure(Late(), FE_SET_RECORD_LEVEL, move), "-148 35.587");
  early_.Commit();
  EXPECT_EQ(Failure(Late(), FE_LOCK_RECORD, lock), "0");
  EXPECT_EQ(Failure(Late(), FE_ADD_RECORD_TO_GROUP, join), "0");
  // After the commit the claim is gone, but now "Tree" exists, so "tree" is refused as a taken
  // name.
  EXPECT_EQ(Failure(Late(), FE_ADD_FIELD, add), "-5 17.43");
  EXPECT_EQ(Failure(Late(), FE_SET_RECORD_LEVEL, move), "0");

  const LevelIdBlock remove{.level_id = chapter_};
  // The roles are reversed: the late connection's uncommitted move keeps the level in use until it
  // is rolled back.
  EXPECT_EQ(Failure(early_, FE_REMOVE_LEVEL, remove), "-115 32.142");
  Late().Rollback();
  EXPECT_EQ(Failure(early_, FE_REMOVE_LEVEL, remove), "0");
}

TEST_F(TwoConnections, LevelsAddedElsewhereCountTowardsTheLimit) {
  Connect(false);
  uint32_t deepest = chapter_;
  // These are 252 levels, each below the one before, which with Chapter makes 253. "Last" is the
  // 254th and reaches the limit.
  for (int i = 2; i <= 253; ++i) deepest = AddLevel(early_, std::to_string(i), deepest);
  early_.Commit();
  AddLevel(early_, "Last", deepest);

  const AddLevelBlock add{.name = "One more"};
  EXPECT_EQ(Failure(early_, FE_ADD_LEVEL, add), "-141 33.306");
  // "Last" is not committed, and still it counts for the other connection. Once it is rolled back,
  // there is room for one more.
  EXPECT_EQ(Failure(Late(), FE_ADD_LEVEL, add), "-141 33.306");
  early_.Rollback();
  EXPECT_EQ(Failure(Late(), FE_ADD_LEVEL, add), "0");
}

}  // namespace
}  // namespace kestrune::test
