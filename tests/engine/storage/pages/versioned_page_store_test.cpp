/*
 * Tests the levels of the versioned page store, which nest like transactions. A long random run
 * compares the store after each step with a simple model that copies its whole state for a new
 * level. Shorter tests cover the end of the outermost level, a pin that outlives its level, and a
 * listener that throws during a page access. The fixture has one level open before a test begins.
 */
#include <map>

#include "tests/engine/storage/pages/memory_store_test.h"

namespace kestrune::engine {
namespace {

using VersionedStore = test::MemoryStoreTest;

constexpr size_t MARK_OFFSET = 100;

TEST_F(VersionedStore, NestedLevelsBehaveLikeAStackOfCopies) {
  // What the store should show at one level: the step last written to each live page, and the
  // roots.
  struct State {
    std::map<uint32_t, uint32_t> marks;
    std::map<uint16_t, uint32_t> roots;
  };
  // The last element is the innermost level. There is one already, for the level the fixture
  // opened.
  std::vector<State> model(1);

  for (uint32_t step = 1; step < 20000; ++step) {
    State& state = model.back();
    const uint32_t choice = Below(10);
    if (choice < 2 || state.marks.empty()) {
      const PinnedPage page = PinnedPage::New(store_);
      ASSERT_TRUE(state.marks.emplace(page.Number(), step).second);
      StoreU32(page.Data(), MARK_OFFSET, step);
    } else if (choice < 6) {
      const auto chosen = std::next(state.marks.begin(), Below(state.marks.size()));
      if (choice < 4) {
        StoreU32(Page(chosen->first).Data(), MARK_OFFSET, chosen->second = step);
      } else {
        Page(chosen->first).Free();
        state.marks.erase(chosen);
      }
    } else if (choice == 6) {
      const auto id = static_cast<uint16_t>(1 + Below(5));
      store_.SetRoot(id, state.roots[id] = Below(3));
    } else if (model.size() == 1 || (model.size() < 6 && Below(2))) {
      model.push_back(State(state));
      ASSERT_EQ(store_.BeginLevel(), model.size());
    } else {
      const bool commit = Below(2);
      // A commit hands the inner state to the level around it; an abort just drops it.
      if (commit) model[model.size() - 2] = state;
      model.pop_back();
      ASSERT_EQ(commit ? store_.CommitLevel() : store_.AbortLevel(), model.size());
    }

    for (const auto& [number, mark] : model.back().marks) {
      ASSERT_EQ(LoadU32(PinnedPage(store_, PageAccess::READ, number).Data(), MARK_OFFSET), mark);
    }
    // A root that was never set reads as 0 on both sides, since the map makes a zero entry for it.
    for (uint16_t id = 1; id <= 5; ++id) ASSERT_EQ(store_.GetRoot(id), model.back().roots[id]);
    // Back at the outermost level, no saved image and no freed page is left over.
    if (model.size() == 1) {
      ASSERT_EQ(pool_.PageCount(), model.back().marks.size());
    }
  }
}

TEST_F(VersionedStore, CommittingTheOutermostLevelDiscardsEverything) {
  store_.SetRoot(1, PinnedPage::New(store_).Number());
  EXPECT_EQ(store_.CommitLevel(), 0);
  store_.BeginLevel();
  EXPECT_EQ(store_.GetRoot(1), 0u);
  EXPECT_EQ(pool_.PageCount(), 0u);
}

TEST_F(VersionedStore, APinnedPageOutlivesTheAbortOfItsLevel) {
  // Declared outside the level, so that its pin is still held when the guard aborts. The number
  // can then no longer be pinned anew, but the memory stays until Release.
  PinnedPage page;
  {
    const LevelGuard level(store_);
    page = PinnedPage::New(store_);
    StoreU32(page.Data(), MARK_OFFSET, 42);
  }
  EXPECT_EQ(LoadU32(page.Data(), MARK_OFFSET), 42u);
  EXPECT_EQ(ResultOf([&] { Page(page.Number()); }), test::DAMAGED);
  page.Release();
  EXPECT_EQ(pool_.PageCount(), 0u);
}

TEST_F(VersionedStore, AListenerThatStopsTheWorkLosesNoPin) {
  struct Stopper : PageListener {
    void OnPageAccess() override { Throw(NOT_SUPPORTED); }
  } stopper;
  const uint32_t number = PinnedPage::New(store_).Number();
  EXPECT_EQ(store_.SetPageListener(&stopper), nullptr);
  EXPECT_EQ(ResultOf([&] { Page(number); }), NOT_SUPPORTED);
  // The listener must be taken off before this function returns, because the store outlives it.
  EXPECT_EQ(store_.SetPageListener(nullptr), &stopper);
}

}  // namespace
}  // namespace kestrune::engine
