/*
 * Checks the order in which init and term chains run, and the per-process and per-thread setup
 * built on them. Nodes log a letter to one shared string, so a whole run can be compared as text.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/storage/support/engine_init.h"
#include "engine/storage/support/threaded_init.h"
#include "tests/support/child_process.h"

namespace kestrune::engine {
namespace {

std::string calls;

// An init writes its capital letter, a term the small one.
template <char LETTER, int RESULT = INIT_SUCCEEDED>
InitNode& Register(InitNode& node, InitChain& chain, auto&& order) {
  // The letter is a template argument because the callbacks capture nothing. The comma logs the
  // letter first and then returns RESULT.
  return RegisterInitNode(
      node, chain, [] { return calls += LETTER, RESULT; },
      [] { calls += static_cast<char>(LETTER - 'A' + 'a'); }, order);
}

class InitChainTest : public testing::Test {
 protected:
  InitChainTest() { calls.clear(); }

  InitChain chain_;
  InitNode a_, b_, c_, d_, e_;
};

TEST_F(InitChainTest, RunsInOrderAndTermsInReverse) {
  Register<'A'>(a_, chain_, InitOrder::EARLY);
  Register<'E'>(e_, chain_, d_);
  Register<'D'>(d_, chain_, b_);
  Register<'B'>(b_, chain_, InitOrder::LAST);
  Register<'C'>(c_, chain_, InitOrder::FIRST);
  EXPECT_EQ(RunInitChain(chain_), INIT_SUCCEEDED);
  // Nodes that are done aren't run again until a term has undone them, so this call adds no
  // letters.
  EXPECT_EQ(RunInitChain(chain_), INIT_SUCCEEDED);
  RunTermChain(chain_);
  RunInitChain(chain_);
  EXPECT_EQ(calls, "CABDEedbacCABDE");
}

TEST_F(InitChainTest, PlacesANodeBehindItsPrerequisiteWhicheverWasRegisteredFirst) {
  Register<'B'>(b_, chain_, a_);
  Register<'C'>(c_, chain_, InitOrder::LAST);
  Register<'A'>(a_, chain_, InitOrder::EARLY);
  RunInitChain(chain_);
  EXPECT_EQ(calls, "ABC");
}

TEST_F(InitChainTest, StopsAtAFailureButNotAtOtherResults) {
  Register<'A'>(a_, chain_, InitOrder::FIRST);
  // A result of 2 lets the chain go on but doesn't mark the node as done. C then fails and keeps D
  // from running, so A alone gets its term.
  Register<'B', 2>(b_, chain_, InitOrder::LAST);
  Register<'C', INIT_FAILED>(c_, chain_, InitOrder::LAST);
  Register<'D'>(d_, chain_, InitOrder::LAST);
  EXPECT_EQ(RunInitChain(chain_), INIT_FAILED);
  EXPECT_FALSE(b_.done);
  RunTermChain(chain_);
  EXPECT_EQ(calls, "ABCa");
}

TEST_F(InitChainTest, RunsOnceForTheProcessAndOnceForEachThread) {
  struct Blocks {
    static bool CreateThreadBlock() { return calls += '(', true; }
    static void FreeThreadBlock() { calls += ')'; }
  };
  using Init = ThreadedInit<Blocks>;
  Register<'P'>(a_, Init::process_chain, InitOrder::EARLY);
  Register<'T'>(b_, Init::thread_chain, InitOrder::EARLY);

  Init::InitProcess();
  Init::InitProcess();
  std::thread([] {
    Init::InitThread();
    Init::InitThread();
    Init::TermThread();
    Init::TermThread();
  }).join();
  Init::TermProcess();
  // The first InitProcess makes the block, then runs T and P. The thread adds its own (Tt), and
  // TermProcess undoes P, T and the block in reverse. The repeated calls leave no trace.
  EXPECT_EQ(calls, "(TP(Tt)pt)");
}

const uint16_t ODD_SLOT = ReserveProcessSlot(3);
const uint16_t NEXT_SLOT = ReserveProcessSlot(2);
const ProcessSlot<uint32_t> NUMBER;

TEST(ProcessBlock, GivesEachProcessItsOwnZeroedVariables) {
  // The slot of 3 bytes takes up 4, so the next one starts aligned.
  EXPECT_EQ(NEXT_SLOT - ODD_SLOT, 4);
  ASSERT_EQ(RunEngineInit(), INIT_SUCCEEDED);
  ASSERT_EQ(AttachProcess(), INIT_SUCCEEDED);
  NUMBER.Set(7);
  // The child's exit status carries its expectation back: it must see 0, although this process has
  // set 7.
  EXPECT_EQ(test::ChildProcess([](test::Peer&) { EXPECT_EQ(NUMBER.Get(), 0u); }).Wait(), 0);
  EXPECT_EQ(NUMBER.Get(), 7u);
}

}  // namespace
}  // namespace kestrune::engine
