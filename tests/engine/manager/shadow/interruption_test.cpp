// Stops a reconcile, and a commit to the master, at each of their file operations in turn.
#include <csignal>
#include <filesystem>

#include "tests/engine/manager/shadow/shadow_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/faulty_files.h"

namespace kestrune::test {

using namespace protocol;
namespace {

namespace fs = std::filesystem;

struct State {
  Texts master;
  Texts shadow;
  uint16_t status;

  bool operator==(const State&) const = default;
};

class Interruption : public ShadowTest,
                     public testing::WithParamInterface<std::tuple<MethodCode, Fault>> {
 protected:
  // How the request ended, as far as its sender came to know.
  enum class Outcome { UNDISTURBED, DONE, FAILED, UNKNOWN };

  Interruption() {
    Rewrite(shadow_, {2}, "two y");
    SetMember(shadow_, AddItem(shadow_, "Group", ITEM_GROUP), Add(shadow_, {3}, "z"), true);
    Destroy(shadow_, {1});
    Rewrite(master_, {2}, "x two");
    Add(master_, {3}, "|w|", AddLevel(master_, "Chapter"));
    shadow_.Commit();
    master_.Commit();
    if (code_ == FE_COMMIT_TO_LOWER_LAYER) Reconcile();
    shadow_.Close();
    master_.Close();
    fs::copy(engine_.Path(""), saved_.Path());
  }

  void RestoreFiles() const {
    for (const auto& file : fs::directory_iterator(engine_.Path(""))) fs::remove(file);
    fs::copy(saved_.Path(), engine_.Path(""));
  }

  int16_t Request(const Infobase& shadow) const {
    return Attempt(shadow, code_, ReconcileShadowBlock{.option_a = 1});
  }

  // A shadow that needs a reconcile has no right to a sound index.
  State Look() const {
    const Infobase shadow = engine_.Open(shadow_name_);
    const Infobase master = engine_.Open("book.kbx");
    ExpectIndexMatchesText(master);
    if (shadow.OpenStatus() == 0) ExpectIndexMatchesText(shadow);
    return {Everything(master), Everything(shadow), shadow.OpenStatus()};
  }

  // The sender goes on to change the shadow, which must not be lost with what the fault left over.
  Outcome RunFailing(int at) const {
    Infobase shadow = engine_.Open(shadow_name_);
    Outcome outcome;
    {
      const FaultyFiles files(fault_, at);
      outcome = Request(shadow) == FE_OK ? Outcome::DONE : Outcome::FAILED;
      if (!files.Struck()) return Outcome::UNDISTURBED;
    }
    const uint32_t later = shadow.AddResource("Later", 1, "kept");
    shadow.Commit();
    shadow.Close();
    EXPECT_EQ(engine_.Open(shadow_name_).ReadResource(later), "kept");
    return outcome;
  }

  Outcome RunDying(int at) const {
    Send(engine_.Session(), FE_STOP_ENGINE);  // Each process must start it for itself.
    ChildProcess child([&](Peer& parent) {
      Send(engine_.Session(), FE_START_ENGINE);
      const Infobase shadow = engine_.Open(shadow_name_);
      FaultyFiles files(fault_, at);
      if (Request(shadow) == FE_OK) parent.Signal();
      if (fault_ == Fault::POWER_CUT) files.CutPower();
      std::raise(SIGKILL);
    });
    const bool done = child.Await();
    Send(engine_.Session(), FE_START_ENGINE);
    EXPECT_EQ(child.Wait(), ChildProcess::KILLED);
    return done ? Outcome::UNDISTURBED : Outcome::UNKNOWN;
  }

  const MethodCode code_ = std::get<0>(GetParam());
  const Fault fault_ = std::get<1>(GetParam());
  TempFolder saved_;
};

TEST_P(Interruption, LeavesTheStateBeforeOrTheStateAfter) {
  const State before = Look();
  ASSERT_EQ(Request(engine_.Open(shadow_name_)), FE_OK);
  const State after = Look();
  ASSERT_FALSE(after == before);

  int ended_after = 0;
  for (int at = 0; !HasFailure(); ++at) {
    SCOPED_TRACE(at);
    RestoreFiles();
    const bool fails = fault_ == Fault::FAIL_ONCE || fault_ == Fault::DISK_FULL;
    const Outcome outcome = fails ? RunFailing(at) : RunDying(at);
    State state = Look();
    if (outcome == Outcome::UNDISTURBED) {
      EXPECT_TRUE(state == after);
      RecordProperty("operations", at);
      RecordProperty("ended_after", ended_after);
      return;
    }
    if (state == after) {
      // A disk that stays full cannot take back a header that it has just taken.
      EXPECT_TRUE(outcome != Outcome::FAILED || fault_ == Fault::DISK_FULL);
      ++ended_after;
      continue;
    }
    EXPECT_NE(outcome, Outcome::DONE);
    EXPECT_EQ(state.master, before.master);
    EXPECT_EQ(state.shadow, before.shadow);

    // A commit that the master withdrew has still moved its stamp.
    const Infobase shadow = engine_.Open(shadow_name_);
    if (state.status != before.status) Send<ReconcileShadowBlock>(shadow, FE_RECONCILE_SHADOW);
    EXPECT_EQ(Request(shadow), FE_OK);
    EXPECT_EQ(TextsOf(shadow), (Texts{"{M+x }two{L+ y}", "three", "|w|", "z"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Everywhere, Interruption,
    testing::Combine(testing::Values(FE_RECONCILE_SHADOW, FE_COMMIT_TO_LOWER_LAYER),
                     testing::Values(Fault::FAIL_ONCE, Fault::DISK_FULL, Fault::CRASH,
                                     Fault::POWER_CUT, Fault::TORN_WRITE)));

}  // namespace
}  // namespace kestrune::test
