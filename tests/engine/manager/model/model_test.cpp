// Random changes in nested transactions, against a plain model. For a longer hunt:
//
//   build/tests/engine_model_tests --gtest_filter='*Model.*' --gtest_shuffle --gtest_repeat=500
#include <gtest/gtest.h>

#include "tests/engine/manager/model/random_editor.h"
#include "tests/engine/manager/support/older_formats.h"

namespace kestrune::test {
namespace {

// Fixed, unless the tests are shuffled.
unsigned Seed() {
  // A shuffled run with --gtest_repeat gets a new seed in each round, and so new edits. Run puts
  // the seed in its trace, so a failure can be repeated.
  return GTEST_FLAG_GET(shuffle) ? testing::UnitTest::GetInstance()->random_seed() : 1;
}

class Model : public testing::Test {
 protected:
  explicit Model(std::optional<OlderFormat> format = {})
      : book_(format ? CreateOlder(engine_, "book.kbx", *format) : engine_.Create("book.kbx")) {}

  void Run(const std::string& file, int steps) {
    // The caller must have committed. Otherwise a rollback of the outermost level would undo edits
    // in the book that this saved model still holds.
    saved_ = {editor_.plain};
    for (int step = 0; step < steps && !HasFailure(); ++step) {
      SCOPED_TRACE(file + ", seed " + std::to_string(Seed()) + ", step " + std::to_string(step));
      Step(file);
    }
    while (saved_.size() > 1) Commit();
    Commit();
    Reopen(file);
  }

  void RunInShadow(int steps) {
    const PlainInfobase master = editor_.plain;
    for (const Named& level : master.levels) editor_.protected_levels.insert(level.id);

    book_.Close();
    book_ = engine_.CreateShadow("shadow.kbx", "book.kbx");
    Run("shadow.kbx", steps);
    // The shadow's edits also added to issued_ids, so this checks as well that the master does not
    // know the IDs given out in the shadow.
    ExpectSame(engine_.Open("book.kbx"), master, editor_.issued_ids);
  }

  void Check() { ExpectSame(book_, editor_.plain, editor_.issued_ids); }

  // The order matters: book_ is made by engine_, and editor_ is made with book_.
  TestEngine engine_;
  Infobase book_;
  RandomEditor editor_{book_, Seed()};

 private:
  // Checks are rare: a query writes out the index changes that wait, and so changes the path taken.
  void Step(const std::string& file) {
    // Of 200 steps, on average 6 begin a level, 12 end one, 1 reopens the book, 4 check it and 177
    // edit.
    const size_t choice = editor_.Below(200);
    if (choice < 6) return Begin();
    if (choice < 14) return Commit();
    if (choice < 18) return Rollback();
    if (choice < 19) return Reopen(file);
    if (choice < 23) return Check();
    editor_.Edit();
  }

  void Begin() {
    saved_.push_back(editor_.plain);
    EXPECT_EQ(book_.Begin(), saved_.size());
  }

  void Commit() {
    if (editor_.Below(2) == 0) Check();
    EndLevel(book_.Commit());
  }

  void Rollback() {
    // This must come before EndLevel, which drops the saved model.
    editor_.plain = saved_.back();
    EndLevel(book_.Rollback());
  }

  void EndLevel(uint16_t depth) {
    saved_.pop_back();
    // Ending the outermost level leaves a new one open, so the depth is 1 after a commit from
    // level 2 and from level 1 alike. The current model becomes the state to roll back to.
    if (saved_.empty()) saved_.push_back(editor_.plain);
    EXPECT_EQ(depth, saved_.size());
    if (depth == 1 || editor_.Below(2) == 0) Check();
  }

  void Reopen(const std::string& file) {
    book_.Close();
    book_ = engine_.Open(file);
    // Closing loses the levels that are still open, so only the model at the start of the
    // outermost one remains.
    saved_.resize(1);
    editor_.plain = saved_.front();
    Check();
  }

  std::vector<PlainInfobase> saved_;  // The model at the start of each open level.
};

TEST_F(Model, AnInfobaseEqualsItsModel) {
  book_.Commit();
  Run("book.kbx", 1500);
}

TEST_F(Model, AShadowEqualsItsModelAndLeavesTheMasterAlone) {
  for (int i = 0; i < 250; ++i) editor_.Edit();
  book_.Commit();
  RunInShadow(1200);
}

class OlderModel : public Model, public testing::WithParamInterface<OlderFormat> {
 protected:
  // In format number 10 records have no IDs, so the editor must not count on them.
  OlderModel() : Model(GetParam()) { editor_.has_record_ids = GetParam().number != 10; }
};

TEST_P(OlderModel, AnInfobaseAndThenItsShadowEqualTheirModel) {
  book_.Commit();
  Run("book.kbx", 400);
  RunInShadow(300);
}

INSTANTIATE_TEST_SUITE_P(, OlderModel, testing::ValuesIn(OLDER_FORMATS),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace kestrune::test
