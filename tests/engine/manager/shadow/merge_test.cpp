/*
 * Checks the text that a reconcile leaves in the shadow when master and shadow have both changed a
 * record. Changes of the master are marked with M and those of the shadow with L, each with a plus
 * or a minus. Later tests reconcile again, to see that old marks give way to new ones and that
 * shadows come to share one set of merge fields.
 */
#include "tests/engine/manager/shadow/shadow_fixture.h"

namespace kestrune::test {

using namespace protocol;
namespace {

using testing::ElementsAre;
using Merging = ShadowTest;

TEST_F(Merging, MarksWhatEachSideChanged) {
  // Without three_way, differing texts stand whole, side by side. In omissions, 1 leaves out the
  // master's additions and 4 the shadow's; the 5 in the second case combines both and changes
  // nothing in a two-way result.
  const struct {
    const char *base, *master, *shadow, *merged;
    uint32_t three_way = 1;
    uint32_t omissions = 0;
  } cases[] = {
      {"a b", "a x b", "a b y", "a {M+x }b{L+ y}"},
      {"a b", "a x b", "a b y", "{M+a x b}/{L+a b y}", 0, 5},
      {"a b", "a x b", "a b y", "a b{L+ y}", 1, 1},
      {"a b", "a x b", "a b y", "a {M+x }b", 1, 4},
      {"a b c d", "a b c", "a c d", "a {L-b }c{M- d}"},
      {"a b c", "a x c", "a y c", "a {L+y }{M+x }{M-{L-b }}c"},
      {"a b c d", "a d", "a b x c d", "a {M-b {L+x }c }d"},
      {"a, b.", "a, x b.", "a, b. c", "a, {M+x }b.{L+ c}"},
      {"a b", "a b", "a c", "a c"},
      // Words never run together, and a format does not part one.
      {"a", "x", "y", "{L+y}{M+ x}{M-{L- a}}"},
      {"a*b c", "a*x c", "a*b c d", "{M+a*x }{M-a*b }c{L+ d}"},
      // A note is one word. Ranges, links and the heading stay balanced.
      {"a (n) b", "a (n x) b", "a (n y) b", "a {L+(n y) }{M+(n x) }{M-{L-(n) }}b"},
      {"a (n) (o)", "a (o)", "a (n) (o) (p)", "a {M-(n) }(o){L+ (p)}"},
      {"a [b] c", "[a b] c", "a [b c]", "{M+[}a {M-}b{L+ }{L-] }c{L+}"},
      {"a b", "<a> b", "<a b>", "{L+<}{M+}a{M+> }{M- }b{L+}"},
      {"|a| b", "|a| x", "|y| b", "{M+|a| x}/{L+y b}", 0},
      // Texts that were not well-formed to begin with.
      {"a", "a] [x (n", "a y\x14\x0E\x09z", "a{L+ y}{M+ [x (n)]}"},
  };
  for (const auto& [base, master, shadow, merged, three_way, omissions] : cases) {
    // The base must be in the master before the shadow starts, so that both sides descend from it.
    // A new shadow for each case also leaves earlier marks behind.
    Rewrite(master_, {2}, base);
    StartShadow();
    Rewrite(master_, {2}, master);
    Rewrite(shadow_, {2}, shadow);
    Reconcile(three_way, omissions);
    EXPECT_THAT(TextsOf(shadow_), ElementsAre("one", merged, "three"));
  }
}

TEST_F(Merging, ReplacesOldMarksAndLeavesTheRecordMarkedUntilItIsReviewed) {
  Rewrite(shadow_, {2}, "two y");
  Rewrite(master_, {2}, "x two");
  Reconcile();
  const NamedList fields = Items(shadow_, ITEM_FIELD);
  Rewrite(master_, {2}, "w x two");
  Reconcile();
  // The x was merged the first time and now counts as common text, so only w is marked as the
  // master's. The y is still the shadow's own.
  EXPECT_THAT(TextsOf(shadow_), ElementsAre("one", "{M+w }x two{L+ y}", "three"));
  // The second reconcile must use the merge fields of the first and not add more.
  EXPECT_EQ(Items(shadow_, ITEM_FIELD), fields);
  EXPECT_TRUE(RecordsOf(shadow_)[{2}].marked);
  EXPECT_EQ(ReconcileSet(shadow_), (Places{{2}}));

  const RecordPath path = PathOf({2});
  Send(shadow_, FE_MARK_RECORD_RECONCILED, RecordPathBlock{.path = &path});
  // With the record marked as reconciled and nothing new on either side, this reconcile takes it
  // out of the set.
  Reconcile();
  EXPECT_FALSE(RecordsOf(shadow_)[{2}].marked);
  EXPECT_EQ(ReconcileSet(shadow_), Places());
}

TEST_F(Merging, GoesOverToTheMergeFieldsThatAnotherShadowHasCommitted) {
  AddItem(shadow_, "Own", ITEM_FIELD);  // So that the two number their merge fields differently.
  Rewrite(shadow_, {1}, "one y");
  Rewrite(master_, {1}, "x one");
  Reconcile();
  shadow_.Close();
  // The name is copied because the next shadow takes over shadow_name_.
  const std::string first = shadow_name_;

  StartShadow();
  Rewrite(shadow_, {2}, "two b");
  Rewrite(master_, {2}, "a two");
  Reconcile();
  CommitToMaster(shadow_);

  shadow_ = engine_.Open(first);
  Reconcile();
  // The one field more is "Own", so the first shadow's merge fields were replaced and not kept
  // beside the master's.
  EXPECT_EQ(Items(shadow_, ITEM_FIELD).size(), Items(master_, ITEM_FIELD).size() + 1);
  EXPECT_EQ(Resources(shadow_, FIELD_FORMAT_CLASS), Resources(master_, FIELD_FORMAT_CLASS));
  // Record 1 was marked by this shadow and record 2 by the other, yet both are found under one
  // field.
  EXPECT_EQ(Members(shadow_, ItemId(shadow_, "Local Additions", ITEM_FIELD)), (Places{{1}, {2}}));

  Rewrite(master_, {1}, "w x one");
  Reconcile();
  EXPECT_THAT(TextsOf(shadow_), ElementsAre("{M+w }x one{L+ y}", "{M+a }two{L+ b}", "three"));
  CommitToMaster(shadow_);
}

}  // namespace
}  // namespace kestrune::test
