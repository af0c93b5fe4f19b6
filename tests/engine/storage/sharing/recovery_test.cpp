// A commit, and a recovery, stopped or failed at every file operation in turn.

#include <gmock/gmock.h>
#include <signal.h>
#include <unistd.h>

#include "platform/system/file_calls.h"
#include "tests/engine/storage/sharing/shared_file_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/faulty_files.h"

namespace kestrune::engine {
namespace {

using test::ChildProcess;
using test::Fault;
using test::FaultyFiles;
using test::Peer;

// Each test puts the file into the state before_, makes the same change with a fault at one file
// operation, and opens the file again to see whether all of the change or none of it is there.
// Most faults strike in a child process, so that a user can really die.
class RecoveryTest : public SharedFileTest {
 protected:
  static void Change(User& user) {
    user.Take(RecordClaim({1}));
    // The root gets a counter value, which is not 0, so IsChanged can tell it from a root that was
    // never set.
    user.store.SetRoot(1, user.file.NextCounterValue(3));
    user.Write(3, 30);
    user.Write(5, 50);
    user.Add(70);
    user.store.CommitLevel();
  }

  // Fails the test unless the file shows all of the change or none of it.
  static bool IsChanged(User& user) {
    // The user may have been open while another process changed the file, so both its file and its
    // store are brought up to date first.
    user.file.Refresh();
    user.store.RefreshStamp();
    // Page 3 decides which state is expected, and everything else has to agree. With the change,
    // page 7 has been added and the first unused page moves from 7 to 8.
    const bool changed = user.Read(3) == 30;
    EXPECT_EQ(user.Read(3), changed ? 30u : 3u);
    EXPECT_EQ(user.Read(5), changed ? 50u : 5u);
    EXPECT_EQ(user.store.GetRoot(ROOT_NEXT_UNUSED_PAGE), changed ? 8u : 7u);
    EXPECT_EQ(user.store.GetRoot(1) != 0, changed);
    if (changed) {
      EXPECT_EQ(user.Read(7), 70u);
      // The counter must have passed the value stored in the root, or it could hand the same value
      // out twice.
      EXPECT_GT(user.file.GetCounter(3), user.store.GetRoot(1));
    }
    return changed;
  }

  void Reset() {
    // The old log has to go together with the old contents, or the next user might apply it to the
    // restored file.
    for (const std::string& name : Companions()) std::filesystem::remove(folder_.Path(name));
    test::WriteFile(path_, before_);
  }

  // The change block and the data pages: all that a commit writes.
  static std::string Committed(const std::string& contents) {
    // The registry page is left out, because users who come and go change it without a commit.
    return contents.substr(ChangeBlock::RANGE.offset, ChangeBlock::RANGE.length) +
           contents.substr(FIRST_DATA_PAGE * DISK_PAGE_SIZE);
  }

  // Whether the child got to the end of its change, and whether the fault killed it.
  struct Outcome {
    bool reported_done;
    bool killed;
  };

  Outcome ChangeInAChild(Fault fault, int at, const std::string& path) {
    ChildProcess child([&](Peer& parent) {
      // Installed before the file is opened, so the count of operations begins with the opening
      // and not with the commit.
      const FaultyFiles files(fault, at);
      User user(path);
      Change(user);
      // Sent only once the commit has returned, so it stands for a success that was reported to a
      // user.
      parent.Signal();
    });
    const bool done = child.Await();
    const int status = child.Wait();
    EXPECT_THAT(status, testing::AnyOf(0, ChildProcess::KILLED));
    return {done, status == ChildProcess::KILLED};
  }

  // Leaves the file with some of the change's pages written and its header not.
  void DieInMidCommit() {
    // Moves the crash one operation later each time, until the bytes that a commit writes differ
    // for the first time. Reset clears the traces of the try before, so just the last crash
    // remains.
    for (int at = 0; Committed(test::ReadFile(path_)) == Committed(before_); ++at) {
      Reset();
      ASSERT_TRUE(ChangeInAChild(Fault::CRASH, at, path_).killed);
    }
  }

  void KillAtEveryOperation(Fault fault) {
    // The number of operations need not be known: the loop ends with the first child that the
    // fault did not reach.
    for (int at = 0;; ++at) {
      SCOPED_TRACE(at);
      Reset();
      const auto [reported_done, killed] = ChangeInAChild(fault, at, path_);
      User next(path_);
      // Without the change the child must not have reported success, and the bytes must be exactly
      // the old ones. With the change there is nothing to ask, since a child may die after its
      // commit but before it could report it.
      if (!IsChanged(next)) {
        EXPECT_FALSE(reported_done);
        EXPECT_TRUE(Committed(test::ReadFile(path_)) == Committed(before_));
      }
      EXPECT_EQ(next.file.CountConnections(), 1);
      if (fault == Fault::CRASH) {
        EXPECT_FALSE(Companions().contains("my long book.kbx.000"));
      }
      // The dead writer's claim and its edit control must both be free again.
      next.Take(RecordClaim({1}));
      next.store.BeginWrite();
      // Comes after the checks, so the run without a fault is checked too.
      if (!killed) break;
    }
  }

  // The base class has made the file by the time this is read. A test that calls Create has to
  // read it again, or Reset would bring back the first file.
  std::string before_ = test::ReadFile(path_);
};

TEST_F(RecoveryTest, AKilledWriterLeavesAllOrNothing) { KillAtEveryOperation(Fault::CRASH); }

TEST_F(RecoveryTest, APowerCutLeavesAllOrNothing) { KillAtEveryOperation(Fault::POWER_CUT); }

TEST_F(RecoveryTest, ATornWriteLeavesAllOrNothing) { KillAtEveryOperation(Fault::TORN_WRITE); }

TEST_F(RecoveryTest, ShadowsAreJournaledToo) {
  Create({.kind = FileKind::SHADOW});
  before_ = test::ReadFile(path_);
  DieInMidCommit();
  User next(path_);
  EXPECT_FALSE(IsChanged(next));
}

TEST_F(RecoveryTest, TheLogIsFoundByWayOfALinkToTheFile) {
  DieInMidCommit();
  // The log is named after the real file, so opening by the name of the link has to lead to the
  // target's log.
  std::filesystem::create_symlink(path_, folder_.Path("current.kbx"));
  User next(folder_.Path("current.kbx"));
  EXPECT_FALSE(IsChanged(next));
}

TEST_F(RecoveryTest, AFailedOperationIsReportedTrulyAndTheWriterCanGoOn) {
  for (const Fault fault : {Fault::FAIL_ONCE, Fault::DISK_FULL}) {
    // Ends when the fault no longer finds an operation to strike.
    for (int at = 0, struck = true; struck; ++at) {
      SCOPED_TRACE(at);
      Reset();
      User user(path_);
      bool done = false;
      {
        const FaultyFiles files(fault, at);
        done = ResultOf([&] { Change(user); }) == 0;
        // A failed commit leaves its level open, and it has to be aborted before the user can go
        // on.
        if (!done) user.store.AbortLevel();
        struck = files.Struck();
      }
      // Once the header is written, only more writing could take the commit back.
      const bool changed = IsChanged(user);
      // On a full disk that stays full, a commit may report failure and yet be in the file. A
      // reported success must be true, and after a single failure the report must be true either
      // way.
      if (done || fault == Fault::FAIL_ONCE) {
        EXPECT_EQ(changed, done);
      }
      // Both ways through the block above end the outermost level, so the user needs a new one.
      user.store.BeginLevel();
      if (!changed) Change(user);
      User next(path_);
      EXPECT_TRUE(IsChanged(next));
      next.Take(RecordClaim({1}));
    }
  }
}

TEST_F(RecoveryTest, AFailedCommitCannotBeRepeatedIntoASuccess) {
  User user(path_);
  user.Write(3, 30);
  {
    // Made after the write, so operation 0 is the first one of the commit.
    const FaultyFiles files(Fault::FAIL_ONCE, 0);
    EXPECT_RAISES(user.store.CommitLevel(), "4.1399");
  }
  // The fault is over by now, but part of the work may be missing, so the second try fails as
  // well. Only an abort gets the user out.
  EXPECT_EQ(ResultOf([&] { user.store.CommitLevel(); }), CodeOf(Message::CANNOT_WRITE_FILE));
  EXPECT_EQ(user.store.AbortLevel(), 0);
}

TEST_F(RecoveryTest, GivingBackCounterValuesCannotFailACommit) {
  constexpr int ENOUGH_TO_TAKE_VALUES_AHEAD = 17;
  for (int at = 0, struck = true; struck; ++at) {
    Reset();
    User user(path_);
    // Takes so many values that the file has reserved some it does not use, and the commit then
    // has values to give back.
    for (int i = 0; i < ENOUGH_TO_TAKE_VALUES_AHEAD; ++i) user.file.NextValueOfSeries(3);
    user.Write(3, 30);
    const FaultyFiles files(Fault::FAIL_ONCE, at);
    const bool done = ResultOf([&] { user.store.CommitLevel(); }) == 0;
    struck = files.Struck();
    // If giving the values back fails after the commit is written, the commit must still report
    // success. The page shows 30 exactly when it did.
    EXPECT_EQ(user.Read(3) == 30, done) << at;
  }
}

TEST_F(RecoveryTest, ARecoveryThatIsCutShortIsDoneAgain) {
  DieInMidCommit();
  // Recovery changes the file and removes the log, so both are kept here and put back before each
  // try.
  const std::string crashed = test::ReadFile(path_);
  const std::string log = test::ReadFile(folder_.Path("my long book.kbx.000"));
  for (const Fault fault : {Fault::CRASH, Fault::POWER_CUT, Fault::DISK_FULL}) {
    for (int at = 0, status = 1; status != 0; ++at) {
      SCOPED_TRACE(at);
      test::WriteFile(path_, crashed);
      test::WriteFile(folder_.Path("my long book.kbx.000"), log);
      // Opening the file is what runs the recovery. The child ends with 0 only if no fault stopped
      // it, and that ends the loop.
      status = ChildProcess([&](Peer&) {
                 const FaultyFiles files(fault, at);
                 if (ResultOf([&] { User{path_}; }) != 0) std::_Exit(1);
               }).Wait();
      // Opens without a fault, and has to finish what the child left half done.
      User{path_};
      EXPECT_TRUE(Committed(test::ReadFile(path_)) == Committed(before_));
    }
  }
}

TEST_F(RecoveryTest, AReaderThatMeetsADeadWritersPageUndoesItsCommit) {
  // Opened before the crash, so it cannot find the dead writer on opening, but has to meet its
  // pages while reading.
  User reader(path_, OPEN_SHARED);
  DieInMidCommit();
  EXPECT_FALSE(IsChanged(reader));
}

TEST_F(RecoveryTest, AnUnfinishedCommitThatCannotBeUndoneIsRefused) {
  Create({.kind = FileKind::SHADOW});
  before_ = test::ReadFile(path_);
  DieInMidCommit();
  EXPECT_RAISES(SharedVirezuduFile().Open(path_, OPEN_SHARED, {.kind = FileKind::SHADOW}),
                "50.167");
  // Without the log the old pages are lost, and even a user that may write is refused.
  std::filesystem::remove(folder_.Path("my long book.kbx.000"));
  EXPECT_RAISES(User{path_}, "50.167");
}

TEST_F(RecoveryTest, ADeadCommitterWhoseModeIsLostIsUndoneFromItsLog) {
  // Whether or not the queue still tells who was writing, the log that the slot names is used.
  for (const bool queued : {true, false}) {
    SCOPED_TRACE(queued);
    Reset();
    DieInMidCommit();
    ForgeRegistry([&](PageBytes page) {
      for (uint16_t id = FIRST_CONNECTION_ID; id <= LAST_CONNECTION_ID; ++id) {
        // Only slots in use get the bad mode; free ones stay free. The log number in the dead
        // writer's slot is untouched, and it is what leads to the log.
        if (page[test::SlotByte(id, test::MODE)] != 0) page[test::SlotByte(id, test::MODE)] = 0x77;
      }
      if (!queued)
        page[test::SlotByte(1, test::NEXT)] = page[test::SlotByte(1, test::PREVIOUS)] = 1;
    });
    User next(path_);
    EXPECT_FALSE(IsChanged(next));
    EXPECT_EQ(next.file.CountConnections(), 1);
    EXPECT_THAT(Companions(), testing::IsEmpty());
  }
}

// Holds a writer while its log is made and empty, and then kills it in the middle of its commit.
class WriterStoppedTwice final : public platform::FileCalls {
 public:
  WriterStoppedTwice(Peer& parent, std::string infobase)
      : parent_(parent),
        infobase_(std::move(infobase)),
        previous_(platform::ReplaceFileCalls(this)) {}
  ~WriterStoppedTwice() { platform::ReplaceFileCalls(previous_); }

  // Is asked before each file operation of the process. At the first write to a log it signals the
  // parent and waits, so the log exists but holds nothing yet.
  bool Allow(const platform::FileOperation& operation) override {
    if (operation.kind != platform::FileOperation::Kind::WRITE) return true;
    if (!held_ && operation.path.ends_with(".000")) {
      held_ = true;
      parent_.Signal();
      parent_.Await();
    }
    // Pages from 3 on hold data. The kill comes before the second such write is let through, so
    // one page is changed in the file and the header is not.
    const bool is_page = operation.path == infobase_ && operation.offset >= 3 * DISK_PAGE_SIZE;
    if (is_page && ++pages_ == 2) kill(getpid(), SIGKILL);
    return true;
  }

 private:
  Peer& parent_;
  const std::string infobase_;
  platform::FileCalls* previous_;
  bool held_ = false;
  int pages_ = 0;
};

// Two infobases whose names share their first eight characters, and a writer of each killed.
class AlikeNamesTest : public RecoveryTest {
 protected:
  AlikeNamesTest() {
    PagedFile().Open(other_path_, OPEN_CREATE);
    User user(other_path_);
    // Gives pages 3 to 6 their own numbers, as in the first file, so that Change and IsChanged
    // work on both.
    for (uint32_t number = 3; number <= 6; ++number) user.Add(number);
    user.Commit();
  }

  const std::string other_path_ = folder_.Path("my long bookcase.kbx");
};

TEST_F(AlikeNamesTest, EachIsUndoneFromItsOwnLog) {
  const std::string other_before = test::ReadFile(other_path_);
  DieInMidCommit();  // It clears away all other files first.
  for (int at = 0; at == 0 || Committed(test::ReadFile(other_path_)) == Committed(other_before);
       ++at) {
    test::WriteFile(other_path_, other_before);
    for (const std::string& name : Companions()) {
      // Takes away only what belongs to the second infobase. Reset would remove the log of the
      // first as well, which is still needed.
      if (name.starts_with("my long bookcase.kbx.")) std::filesystem::remove(folder_.Path(name));
    }
    ASSERT_TRUE(ChangeInAChild(Fault::CRASH, at, other_path_).killed);
  }
  EXPECT_TRUE(Companions().contains("my long book.kbx.000"));
  EXPECT_TRUE(Companions().contains("my long bookcase.kbx.000"));

  for (const std::string& path : {other_path_, path_}) {
    User next(path);
    EXPECT_FALSE(IsChanged(next));
    EXPECT_EQ(next.file.CountConnections(), 1);
  }
  // Both logs are used up and gone. The second infobase itself is listed because it lies in the
  // same folder.
  EXPECT_EQ(Companions(), std::set<std::string>{"my long bookcase.kbx"});
}

TEST_F(AlikeNamesTest, ClearingUpAfterADeadUserOfOneLeavesTheNewLogOfTheOther) {
  // A user of the first died after it chose the name of its log, and before it made the log.
  {
    SharedVirezuduFile file;
    file.Open(path_, OPEN_SHARED_WRITE);
    const uint16_t id = file.RegisterConnection("Gone");
    // Leaves a slot that names log 0 although no such file was made, and whose user is gone.
    ASSERT_TRUE(file.ReserveLogNumber(id, 0));
    file.AbandonConnection(id);
  }
  // A writer of the second has just made its log when the first is cleared up.
  ChildProcess writer([&](Peer& parent) {
    const WriterStoppedTwice stops(parent, other_path_);
    User user(other_path_);
    user.Write(3, 30);
    user.Write(5, 50);
    user.store.CommitLevel();
  });
  ASSERT_TRUE(writer.Await());
  {
    // Opening clears up after the dead user. It must not take the empty log of the other infobase
    // for the one that the slot names.
    User user(path_);
    EXPECT_EQ(user.file.CountConnections(), 1);
    user.Write(4, 40);
    user.Commit();
  }
  // Lets the writer go on to its death in mid commit. From here on its log is the only way back to
  // the old pages.
  writer.Signal();
  EXPECT_EQ(writer.Wait(), ChildProcess::KILLED);
  EXPECT_TRUE(Companions().contains("my long bookcase.kbx.000"));

  User other(other_path_);
  EXPECT_FALSE(IsChanged(other));
  EXPECT_EQ(other.file.CountConnections(), 1);
  EXPECT_EQ(User(path_).Read(4), 40u);
  EXPECT_EQ(Companions(), std::set<std::string>{"my long bookcase.kbx"});
}

TEST_F(RecoveryTest, AUserKilledWhileClaimingStopsNobodyAndLosesNobodysClaims) {
  for (int at = 0, status = 1; status != 0; ++at) {
    SCOPED_TRACE(at);
    ChildProcess child([&](Peer& parent) {
      // Waits until the parent holds its claim, and only then counts operations, so the crash can
      // fall anywhere from opening to closing.
      parent.Await();
      const FaultyFiles files(Fault::CRASH, at);
      User user(path_);
      user.Take(RecordClaim({2}));
      user.Take(LevelNameClaim("Book"));
    });
    User user(path_);
    user.Take(RecordClaim({1}));
    child.Signal();
    status = child.Wait();
    User next(path_);
    // The child may have died holding either of these claims or half way through taking one; both
    // must be free.
    user.Take(RecordClaim({2}));
    next.Take(LevelNameClaim("Book"));
    // The first user's own claim has to survive whatever the dead one did to the shared lock file.
    EXPECT_RAISES(next.Take(RecordClaim({1})), "41.157");
    EXPECT_RAISES(next.Take(RecordClaim({2})), "41.157");
  }
}

}  // namespace
}  // namespace kestrune::engine
