/*
 * Tests what a shadow shows after it is reconciled with a master that changed meanwhile, and that
 * committing it then makes the master show the same. The usual path is to edit both infobases,
 * call Reconcile, compare texts, levels, names or memberships with literal values, and finish with
 * CommitToMaster. Record conflicts run from a table of paired edits. A reconcile can move a record
 * to another place, so the places expected are those after the merge.
 */
#include "engine/manager/shadow/conflict_name.h"
#include "tests/engine/manager/shadow/shadow_fixture.h"

namespace kestrune::test {

using namespace protocol;
namespace {

using testing::ElementsAre;
using Reconciling = ShadowTest;
using Edit = void (*)(const Infobase&);

Texts NamesOf(const NamedList& list) {
  Texts names;
  for (const Named& named : list) names.push_back(named.name);
  return names;
}

void RenameField(const Infobase& book, const char* from, const char* to) {
  Send(book, FE_RENAME_FIELD, RenameFieldBlock{{}, from, ITEM_FIELD, to, ITEM_FIELD});
}

// One case: an edit for each side, the texts the shadow must then show, and how many records the
// reconcile set must hold.
struct RecordConflict {
  const char* name;
  Edit in_master;
  Edit in_shadow;
  Texts texts;
  size_t to_review;
};

class RecordConflicts : public ShadowTest, public testing::WithParamInterface<RecordConflict> {};

TEST_P(RecordConflicts, AreResolved) {
  GetParam().in_shadow(shadow_);
  GetParam().in_master(master_);
  Reconcile();
  EXPECT_EQ(TextsOf(shadow_), GetParam().texts);
  EXPECT_EQ(ReconcileSet(shadow_).size(), GetParam().to_review);
  CommitToMaster(shadow_);
}

// The edits address records by place, and a freed place can be used again, so a change to the old
// record must not be merged into the newcomer: both are kept, as in "x", "{M-three}{L+ y}". When
// one side deletes and the other edits the text, a record deleted in the master comes back with
// marks. A deletion in the shadow stands, unless the shadow put a new record in that place.
const RecordConflict RECORD_CONFLICTS[] = {
    {"EditedApart",
     [](auto& m) { Rewrite(m, {1}, "x"); },
     [](auto& s) { Rewrite(s, {2}, "y"); },
     {"x", "y", "three"},
     0},
    {"DeletedInTheMasterAndEdited",
     [](auto& m) { Destroy(m, {2}); },
     [](auto& s) { Rewrite(s, {2}, "two y"); },
     {"one", "{M-two}{L+ y}", "three"},
     1},
    {"DeletedInTheMasterAndOnlyGivenALevel",
     [](auto& m) { Destroy(m, {2}); },
     [](auto& s) { SetLevel(s, {2}, AddLevel(s, "Chapter")); },
     {"one", "three"},
     0},
    {"DeletedInTheShadowAndEdited",
     [](auto& m) { Rewrite(m, {2}, "two x"); },
     [](auto& s) { Destroy(s, {2}), Destroy(s, {1}); },
     {"three"},
     0},
    {"ReplacedInTheShadowAndEdited",
     [](auto& m) { Rewrite(m, {3}, "three x"); },
     [](auto& s) { Destroy(s, {3}), Add(s, {2}, "y"); },
     {"one", "two", "three x", "y"},
     1},
    {"DeletedOnBothSidesAndItsPlaceUsedAgain",
     [](auto& m) { Destroy(m, {3}), Add(m, {2}, "x"); },
     [](auto& s) { Destroy(s, {3}), Add(s, {2}, "y"); },
     {"one", "two", "x", "y"},
     1},
    {"EditedWhileTheMasterUsedItsPlaceAgain",
     [](auto& m) { Destroy(m, {3}), Add(m, {2}, "x"); },
     [](auto& s) { Rewrite(s, {3}, "three y"); },
     {"one", "two", "x", "{M-three}{L+ y}"},
     1},
    {"AddedAtTheSamePlace",
     [](auto& m) { Add(m, {1}, "x"); },
     [](auto& s) { Add(s, Add(s, {1}, "y"), "z"); },
     {"one", "x", "y", "z", "two", "three"},
     1},
    {"AddedWithTheSameId",
     [](auto& m) { Add(m, {3}, "x"); },
     [](auto& s) { Add(s, Add(s, {1}, "y"), "z"); },
     {"one", "y", "z", "two", "three", "x"},
     0},
};
INSTANTIATE_TEST_SUITE_P(All, RecordConflicts, testing::ValuesIn(RECORD_CONFLICTS),
                         [](const auto& info) { return info.param.name; });

// A record moves when another shadow, which had edited it, brings it back beside a newer one.
TEST_F(Reconciling, FollowsARecordThatTheMasterHasMoved) {
  Rewrite(shadow_, {3}, "three y");
  Add(shadow_, Add(shadow_, {3}, "after"), "later");
  shadow_.Commit();
  shadow_.Close();
  // StartShadow overwrites shadow_name_, so the first shadow's name is kept to reopen it later.
  const std::string first = shadow_name_;

  StartShadow();
  Rewrite(shadow_, {3}, "x three");
  Destroy(master_, {3});
  Add(master_, {2}, "new");
  Reconcile(0);
  // The master's new record holds place 3, so three has come back at place 4. Rewriting it
  // replaces any merge marks with plain text before the commit.
  Rewrite(shadow_, {4}, "x three");
  CommitToMaster(shadow_);

  shadow_ = engine_.Open(first);
  Reconcile();
  EXPECT_THAT(TextsOf(shadow_),
              ElementsAre("one", "two", "new", "{M+x }three{L+ y}", "after", "later"));
  EXPECT_EQ(RecordsOf(shadow_)[{4}].id, 3u);
}

TEST_F(Reconciling, GivesWayToTheMastersNamesAndLevels) {
  AddItem(master_, "Old", ITEM_FIELD);
  AddItem(master_, "Gone", ITEM_FIELD);
  const uint32_t kept = master_.AddResource("Kept", STYLE_CLASS, "1");
  const uint32_t gone = master_.AddResource("Gone", STYLE_CLASS, "2");
  StartShadow();

  AddLevel(shadow_, "Verse", AddLevel(shadow_, "Part"));
  const uint32_t author = AddItem(shadow_, "Author", ITEM_FIELD);
  RenameField(shadow_, "Old", "Mine");
  RenameField(shadow_, "Gone", "Lost");
  const uint32_t plain = shadow_.AddResource("Plain", STYLE_CLASS, "shadow");
  shadow_.RewriteResource(kept, "rewritten");
  shadow_.RewriteResource(gone, "rewritten");

  // Names clash regardless of case. PART takes the name from the shadow's Part, and since
  // part_sdw00000 is in use too, Part becomes Part_sdw00001.
  AddLevel(master_, "part_sdw00000", AddLevel(master_, "PART"));
  AddItem(master_, "author", ITEM_FIELD);
  RenameField(master_, "Old", "Theirs");
  AddItem(master_, "Old", ITEM_FIELD);
  Send(master_, FE_REMOVE_FIELD, ItemIdBlock{.item_id = ItemId(master_, "Gone", ITEM_FIELD)});
  master_.AddResource("Plain", STYLE_CLASS, "master");
  Send(master_, FE_RENAME_RESOURCE,
       RenameResourceBlock{{}, "Kept", STYLE_CLASS, "Renamed", STYLE_CLASS});
  Send(master_, FE_DESTROY_RESOURCE, ResourceIdBlock{.resource_id = gone});
  Reconcile();

  EXPECT_THAT(NamesOf(Levels(shadow_)),
              ElementsAre("Normal Level", "PART", "Part_sdw00001", "part_sdw00000", "Verse"));
  // The shadow's rename of Old to Mine outlasts the master's rename to Theirs, and the Old listed
  // here is the master's new field. Gone stays removed although the shadow had renamed it.
  EXPECT_THAT(NamesOf(Items(shadow_, ITEM_FIELD)),
              ElementsAre("author", "Author_sdw00000", "Field", "Mine", "Old"));
  EXPECT_EQ(ItemId(shadow_, "Author_sdw00000", ITEM_FIELD), author);
  EXPECT_THAT(Resources(shadow_, STYLE_CLASS),
              ElementsAre(testing::_, Named{plain, "Plain_sdw00000"}, Named{kept, "Renamed"}));
  EXPECT_EQ(shadow_.ReadResource(kept), "rewritten");
  CommitToMaster(shadow_);
}

TEST(ConflictNames, CountUpAndStayShortEnough) {
  const std::string stem(118, 'n');
  // Each case holds a name, the name expected next and the expected answer. Five digits count up;
  // four are no suffix, so a whole new one is appended. After 99999 the number wraps to 0 and the
  // answer is false. The last name is cut from 122 characters to 118, which with the nine of the
  // suffix makes 127.
  const std::tuple<std::string, std::string, bool> cases[] = {
      {"a_sdw00199", "a_sdw00200", true},
      {"_sdw99999", "_sdw00000", false},
      {"a_sdw0001", "a_sdw0001_sdw00000", true},
      {stem + "long", stem + "_sdw00000", true}};
  for (auto [name, next, answer] : cases) {
    EXPECT_EQ(engine::NextConflictName(name), answer);
    EXPECT_EQ(name, next);
  }
}

TEST_F(Reconciling, TakesTheMastersLevelUnlessTheShadowSetOneThatIsStillThere) {
  const uint32_t dropped = AddLevel(master_, "Dropped");
  const uint32_t chapter = AddLevel(master_, "Chapter");
  StartShadow();
  const uint32_t own = AddLevel(shadow_, "Own", chapter);
  SetLevel(shadow_, {1}, dropped);
  Rewrite(shadow_, {2}, "|title|");
  SetLevel(shadow_, {3}, own);
  Add(shadow_, {3}, "four", dropped);
  Send(master_, FE_REMOVE_LEVEL, LevelIdBlock{.level_id = dropped});
  SetLevel(master_, {2}, chapter);
  SetLevel(master_, {3}, chapter);
  Reconcile();

  std::vector<uint32_t> levels;
  for (const auto& [place, record] : RecordsOf(shadow_)) levels.push_back(record.level_id);
  // Records 1 and 4 fall back to level 0 because the master removed the level they got in the
  // shadow. Record 2 takes the master's level, as the shadow changed only its text. Record 3 keeps
  // the shadow's level, which still exists.
  EXPECT_THAT(levels, ElementsAre(0, chapter, own, 0));
  // Records 3 and 4 lie below the heading in record 2, so the search finds them too; record 1
  // comes before it.
  EXPECT_EQ(Find(shadow_, {{QN_TEXT, chapter, "title"}}), (Places{{2}, {3}, {4}}));
  EXPECT_EQ(ReconcileSet(shadow_), (Places{{1}, {2}, {4}}));
}

TEST_F(Reconciling, KeepsTheMembershipsOfBothSides) {
  const uint32_t group = AddItem(master_, "Group", ITEM_GROUP);
  const uint32_t gone = AddItem(master_, "Gone", ITEM_GROUP);
  SetMember(master_, group, {1}, true);
  StartShadow();
  for (const Infobase* book : {&shadow_, &master_}) {
    SetMember(*book, group, {1}, false);
    SetMember(*book, group, {2}, true);
    SetMember(*book, gone, {2}, true);
  }
  SetMember(master_, group, {3}, true);
  SetMember(shadow_, group, Add(shadow_, {3}, "y"), true);
  Add(master_, {3}, "x");
  Send(master_, FE_DESTROY_GROUP, ItemIdBlock{.item_id = gone});
  Reconcile();
  // The master's x takes place 4, so the shadow's y, a member, moves to 5.
  EXPECT_EQ(Members(shadow_, group), (Places{{2}, {3}, {5}}));

  SetMember(shadow_, group, {2}, false);
  SetMember(shadow_, group, {1}, true);
  CommitToMaster(shadow_);
  EXPECT_EQ(Members(master_, group), (Places{{1}, {3}, {5}}));
}

TEST_F(Reconciling, IndexesDatesByThePictureThatHolds) {
  const uint32_t date = AddItem(master_, "Date", ITEM_FIELD, VALUE_DATE);
  master_.RewriteRecord(PathOf({1}), InItem(date, "1/2/95"));
  StartShadow();
  shadow_.RewriteRecord(PathOf({1}), InItem(date, "3/7/95"));
  Send(master_, FE_WRITE_FIELD, WriteFieldBlock{.item_id = date, .picture = "d/m/y"});
  Reconcile();
  EXPECT_EQ(Find(shadow_, {{QN_EQUAL, date, "3/7/95"}}), (Places{{1}}));
  // The picture changed in the master after the shadow wrote its date. A single term means that no
  // entry is left from the master's old date or from another reading of the new one.
  EXPECT_EQ(Terms(shadow_, date).size(), 1u);
}

TEST_F(Reconciling, TakesAlongChangesThatWereNotCommitted) {
  Rewrite(master_, {2}, "x two");
  master_.Commit();
  Add(shadow_, {3}, "y");
  // Sent directly, because Reconcile would commit the shadow first. Closing does not commit, so y
  // survives the reopening only if the request itself stored it.
  Send<ReconcileShadowBlock>(shadow_, FE_RECONCILE_SHADOW);
  shadow_.Close();
  shadow_ = engine_.Open(shadow_name_);
  EXPECT_EQ(shadow_.OpenStatus(), 0);
  EXPECT_THAT(TextsOf(shadow_), ElementsAre("one", "x two", "three", "y"));
}

TEST_F(Reconciling, NeedsAShadowToItselfAtTheOutermostLevel) {
  for (const MethodCode code : {FE_RECONCILE_SHADOW, FE_COMMIT_TO_LOWER_LAYER}) {
    const auto attempt = [&](const Infobase& book) {
      return Attempt(book, code, ReconcileShadowBlock{});
    };
    EXPECT_EQ(attempt(master_), FE_ERROR_NOT_FOUND);
    shadow_.Begin();
    EXPECT_EQ(attempt(shadow_), FE_ERROR_NOT_SUPPORTED);
    // Back at the outermost level, so that the second user is the only obstacle left. That user
    // closes at the end of each pass.
    shadow_.Rollback();
    const Infobase other_user = engine_.Open(shadow_name_);
    EXPECT_EQ(attempt(shadow_), FE_ERROR_FILE_SHARED);
  }
}

}  // namespace
}  // namespace kestrune::test
