/*
 * Checks, for the formats in OLDER_FORMATS, that a shadow can be reconciled with a master of that
 * format and then committed into it. The fixture builds the master from the parameter and both
 * sides then change. One set of expectations is applied to the shadow after the reconcile and to
 * both infobases after the commit.
 */
#include "tests/engine/manager/shadow/shadow_fixture.h"
#include "tests/engine/manager/support/older_formats.h"

namespace kestrune::test {

using namespace protocol;
namespace {

using testing::ElementsAre;

// The oldest format has no record IDs to find the records by.
Texts TextsInOrder(const Infobase& book) {
  Texts texts;
  for (const Place& place : Find(book, {{QN_ALL}})) {
    texts.push_back(Markup(book, book.ReadRecord(PathOf(place))));
  }
  return texts;
}

class OlderMaster : public ShadowTest, public testing::WithParamInterface<OlderFormat> {
 protected:
  OlderMaster() : ShadowTest(GetParam()) {}
};

TEST_P(OlderMaster, IsReconciledWithAndCommittedTo) {
  Destroy(shadow_, {1});
  Rewrite(shadow_, {2}, "two y");
  Add(shadow_, {3}, "z");
  shadow_.Commit();
  Rewrite(master_, {2}, "x two");
  Add(master_, {3}, "w");
  // Closing does not commit, so the master's edits have to be committed first.
  master_.Commit();
  master_.Close();
  Send(shadow_, FE_RECONCILE_SHADOW, ReconcileShadowBlock{.option_a = 1});

  // Nor does the oldest keep a base text.
  const char* merged = GetParam().number == 10 ? "{M+x two}/{L+two y}" : "{M+x }two{L+ y}";
  const auto expect_all_changes = [&](const Infobase& book) {
    EXPECT_THAT(TextsInOrder(book), ElementsAre(merged, "three", "w", "z"));
    EXPECT_THAT(Terms(book, WholeTextItem(book)), ElementsAre("three", "two", "w", "x", "y", "z"));
    // Destroying record 1 does not renumber the others: two and three keep places 2 and 3, w takes
    // 4 and z moves to 5.
    EXPECT_EQ(Find(book, {{QN_EQUAL, WholeTextItem(book), "z"}}), Places{{5}});
    EXPECT_EQ(ReconcileSet(book), (Places{{2}, {5}}));
  };
  expect_all_changes(shadow_);
  Send<TransactionBlock>(shadow_, FE_COMMIT_TO_LOWER_LAYER);
  expect_all_changes(engine_.Open("book.kbx"));
  expect_all_changes(shadow_);
}

INSTANTIATE_TEST_SUITE_P(, OlderMaster, testing::ValuesIn(OLDER_FORMATS),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace kestrune::test
