/*
 * Transactions are tested here from nested levels in one process up to writers that compete in
 * several. A User keeps an outermost level open, and the tests nest further levels in it or end it
 * with Commit. Results are compared with a model in memory, with the stamps and counters in the
 * file, or with what another process reads. A reader that has fallen behind gets RESTART_REQUEST
 * and has to repeat its work, so the tests with several processes run their steps through
 * ResultOf.
 */
#include <gmock/gmock.h>

#include <list>
#include <map>
#include <random>

#include "tests/engine/storage/sharing/shared_file_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_clock.h"
#include "tests/support/faulty_files.h"

namespace kestrune::engine {
namespace {

using test::ChildProcess;
using test::Peer;
using TransactionTest = SharedFileTest;

TEST_F(TransactionTest, NestedLevelsAgreeWithAModel) {
  struct State {
    std::map<PageNumber, uint32_t> pages;
    uint32_t root = 0;
  };
  State state{{{3, 3}, {4, 4}, {5, 5}, {6, 6}}};
  std::vector<State> saved;  // As each open level found it.
  User user(path_);
  const auto expect_state = [&](User& reader) {
    for (const auto& [number, value] : state.pages) ASSERT_EQ(reader.Read(number), value);
    ASSERT_EQ(reader.store.GetRoot(1), state.root);
  };

  std::mt19937 random(1);
  // The loop runs past step 3000 until the last open level has ended.
  for (uint32_t step = 1; step < 3000 || !saved.empty(); ++step) {
    const PageNumber some = std::next(state.pages.begin(), random() % state.pages.size())->first;
    // With no level open the choice is forced to 0, so a change is made only where a saved state
    // exists to return to. Levels open on 2 draws of 20 and end on 3, which keeps the nesting
    // shallow.
    const unsigned choice = saved.empty() ? 0 : random() % 20;
    if (choice < 2) {
      user.store.BeginLevel();
      user.store.BeginWrite();
      saved.push_back(state);
    } else if (choice < 5) {
      choice == 2 ? user.store.AbortLevel() : user.store.CommitLevel();
      if (choice == 2) state = saved.back();
      saved.pop_back();
      expect_state(user);
      if (!saved.empty()) continue;
      User other(path_);
      expect_state(other);
    } else if (choice < 9) {
      // The insertion fails if Add hands out a page that the model still has in use.
      ASSERT_TRUE(state.pages.emplace(user.Add(step), step).second);
    } else if (choice < 12 && state.pages.size() > 1) {
      // One page has to remain, since the choice of a page above divides by the size of the map.
      PinnedPage(user.store, PageAccess::WRITE, some).Free();
      state.pages.erase(some);
    } else if (choice == 12) {
      user.store.SetRoot(1, state.root = step);
    } else {
      user.Write(some, state.pages[some] = step);
    }
  }
  EXPECT_EQ(pool_.PinnedPageCount(), 0u);
}

TEST_F(TransactionTest, ACommitStampsItsPagesAndOnlyTheirCounters) {
  User user(path_);
  while (user.Add(0) < 515) continue;
  user.Commit();
  // These three numbers leave the same remainder, 3, when divided by 256, and so share one change
  // counter.
  for (const PageNumber number : {3, 259, 515}) user.Write(number, 1);
  user.Commit();
  const auto changes = user.file.ReadChangeCounters();
  EXPECT_EQ(changes.Stamp(), 3u);
  // Pages 7 to 515, added in the commit before, touched all 256 counters and left them at 2. The
  // last commit moves counter 3 alone, to its own stamp of 3.
  for (size_t i = 0; i < 256; ++i) EXPECT_EQ(changes.Counter(i), i == 3 ? 3 : 2);
  EXPECT_EQ(changes.Roots().Get(ROOT_NEXT_UNUSED_PAGE), 516u);
}

TEST_F(TransactionTest, ALevelThatChangesNothingLeavesTheFileAlone) {
  User user(path_);
  user.Take(RecordClaim({1}));
  const uint64_t refreshes = user.file.GetStatistics().refreshes;
  const test::FaultyFiles files(test::Fault::DISK_FULL, 0);
  LevelGuard committed(user.store);
  // The claim is already held from before the files were made to fail, so taking it again has
  // nothing to write.
  user.Take(RecordClaim({1}));
  committed.Commit();
  LevelGuard(user.store).Abort();
  EXPECT_FALSE(files.Struck());
  EXPECT_EQ(user.file.GetStatistics().refreshes, refreshes);
}

TEST_F(TransactionTest, WhatAnotherProcessCommitsRestartsAReader) {
  ChildProcess writer([&](Peer& parent) {
    User user(path_);
    while (parent.Await()) {
      user.Write(4, user.Read(4) * 10);
      user.Commit();
      parent.Signal();
    }
  });
  const auto commit_elsewhere = [&] {
    writer.Signal();
    writer.Await();
  };
  User user(path_);
  user.Read(3);
  commit_elsewhere();
  // Page 4 was not read before, but the user had read page 3 of the older state, and the two may
  // not be mixed. The restart is reported once, and the repeated read then finds 40.
  EXPECT_EQ(ResultOf([&] { user.Read(4); }), RESTART_REQUEST);
  EXPECT_EQ(user.Read(4), 40u);

  // A change may not rest on a value that was out of date.
  commit_elsewhere();
  EXPECT_EQ(ResultOf([&] { user.Write(5, user.Read(4)); }), RESTART_REQUEST);
  // The repeated write rests on the fresh value: 4 times ten, twice, is 400.
  user.Write(5, user.Read(4));
  EXPECT_EQ(user.Read(5), 400u);
}

TEST_F(TransactionTest, CompetingProcessesLoseNoUpdate) {
  constexpr int WRITERS = 3;
  constexpr uint32_t ROUNDS = 15;
  std::list<ChildProcess> writers;
  for (int i = 0; i < WRITERS; ++i) {
    writers.emplace_back([&](Peer&) {
      User user(path_);
      // The count goes up only after the outermost commit, so a round that ends in a restart is
      // done again.
      for (uint32_t done = 0; done < ROUNDS;) {
        const ResultCode result = ResultOf([&] {
          LevelGuard level(user.store);
          user.Take(RecordClaim({user.file.NextCounterValue(3)}));
          user.Write(3, user.Read(3) + 1);
          level.Commit();
          user.Commit();
          ++done;
        });
        ASSERT_THAT(result, testing::AnyOf(0, RESTART_REQUEST)) << LastErrorText();
      }
    });
  }
  for (ChildProcess& writer : writers) EXPECT_EQ(writer.Wait(), 0);
  // Page 3 starts at 3, and 3 writers with 15 rounds each bring it to 48. A lost update would
  // leave it lower.
  EXPECT_EQ(User(path_).Read(3), 3 + WRITERS * ROUNDS);
  EXPECT_THAT(Companions(), testing::IsEmpty());
}

TEST_F(TransactionTest, LinksAndStampsThatCannotBeRightAreRefusedAtOnce) {
  const test::FakeClock clock;
  User user(path_);
  // Writes the page and the roots straight through the file, past the transaction, so the store
  // meets them as if they had come from elsewhere.
  const auto forge = [&](PageNumber number, uint32_t stamp, uint16_t root, uint32_t value) {
    std::array<uint8_t, DISK_PAGE_SIZE> page{};
    DiskPage(page).SetStamp(stamp);
    user.file.WritePage(number, page);
    ChangeBlock changes = user.file.Changes();
    IdValueTable roots = changes.Roots();
    roots.Set(root, value);
    changes.SetRoots(roots);
    user.file.WriteChangeCounters(changes);
  };
  EXPECT_RAISES(user.Read(1), "48.896");
  EXPECT_RAISES(user.Read(0xFFFFFFFF), "3.1399");
  // Stamp 99 is later than any commit made here, and the list of free pages now begins at page 4,
  // which Add would hand out a second time.
  forge(5, 99, ROOT_FREE_PAGES, 4);  // A page in use.
  EXPECT_RAISES(user.Read(5), "24.287");
  // The clock has hardly moved, so the bad stamp was refused without waiting for it to come right.
  EXPECT_LT(platform::TickCount().count(), 100);
  EXPECT_RAISES(user.Add(0), "48.896");
  user.store.AbortLevel();
  forge(5, 1, ROOT_NEXT_UNUSED_PAGE, 0x7FFFFFFF);
  EXPECT_RAISES(user.Add(0), "48.896");
}

}  // namespace
}  // namespace kestrune::engine
