/*
 * Several users of one file meet here, mostly with a handle of their own, so that what one of them
 * reads has to come through the file and not through shared memory. The tests cover the counters,
 * the title fields, the registry of connections, the wait for edit control and the change of
 * access mode. Where a user has to hold edit control or die, a child process plays it, and Signal
 * and Await pass the turn between the two sides. A fake clock measures the waits, and its on_sleep
 * hook lets a test act in the middle of one.
 */
#include <gmock/gmock.h>
#include <unistd.h>

#include <list>

#include "tests/engine/storage/sharing/shared_file_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_clock.h"

namespace kestrune::engine {
namespace {

using test::ChildProcess;
using test::Peer;

TEST_F(SharedFileTest, CountersStartAtOneAndTheTableHoldsThirty) {
  User user(path_);
  User other(path_);
  EXPECT_EQ(user.file.GetCounter(300), 1u);
  EXPECT_EQ(user.file.NextCounterValue(300), 1u);
  EXPECT_EQ(other.file.NextCounterValue(300), 2u);
  EXPECT_EQ(user.file.GetCounter(99), 1u);
  // Counter 300 has one entry and these 29 fill the other places of the thirty. Reading counter 99
  // above took no entry, or the last SetCounter here would find the table full.
  for (uint16_t id = 1; id < 30; ++id) user.file.SetCounter(id, 1000 + id);
  // A missing counter reads as 1 while there is room for it; in a full table even reading it
  // raises.
  EXPECT_RAISES(user.file.GetCounter(99), "51.324");
  EXPECT_RAISES(user.file.NextCounterValue(99), "51.364");
  EXPECT_RAISES(user.file.SetCounter(99, 5), "51.408");
  EXPECT_EQ(other.file.GetCounter(29), 1029u);
  EXPECT_EQ(other.file.GetCounter(300), 3u);
}

TEST_F(SharedFileTest, TitleFieldsChangeOneByOne) {
  User user(path_);
  user.file.WriteTitleInfo({std::string(130, 't'), FileIdentity{1, 2}, "Master", 9});
  // Of the 130 characters 128 reach the file, with the byte 0x1A behind them, and reading gives
  // back 127.
  EXPECT_EQ(user.file.ReadTitleInfo().title, std::string(127, 't'));
  EXPECT_EQ(test::ReadFile(path_).substr(82, 129), std::string(128, 't') + '\x1A');

  // Fields left out of the initializer keep what the file holds, as the second handle confirms.
  user.file.WriteTitleInfo({.title = "Short"});
  const TitleInfo info = User(path_).file.ReadTitleInfo();
  EXPECT_EQ(info.title, "Short");
  EXPECT_EQ(info.stamp, (FileIdentity{1, 2}));
  EXPECT_EQ(info.second_text, "Master");
  EXPECT_EQ(info.value, 9u);
}

TEST_F(SharedFileTest, TheRegistryHolds124Connections) {
  SharedVirezuduFile file;
  file.Open(path_, OPEN_SHARED_WRITE);
  std::list<Transaction> users;
  users.emplace_back(file, "", false);
  // The first user has connection 2, so ids 2 to 125 make 124 connections.
  for (int id = 3; id <= 125; ++id) {
    ASSERT_EQ(users.emplace_back(file, std::string(25, 'n'), false).ConnectionId(), id);
  }
  EXPECT_RAISES(users.emplace_back(file, "Late", false), "54.399");
  EXPECT_EQ(file.ReadConnectionSlot(125)->user_name, std::string(19, 'n'));
  EXPECT_EQ(file.TestConnections(), 124);

  // This frees slot 2, the one place where the late user can go.
  users.pop_front();
  EXPECT_FALSE(file.ReadConnectionSlot(2));
  EXPECT_EQ(users.emplace_back(file, "Late", false).ConnectionId(), 2);
}

TEST_F(SharedFileTest, AWriterWaitsForTheEditControlOfAnotherProcess) {
  ChildProcess holder([&](Peer& parent) {
    User user(path_);
    user.Write(3, 30);
    parent.Signal();
    parent.Await();
    user.Commit();
  });
  holder.Await();
  User user(path_);
  test::FakeClock clock;
  // The child holds edit control from its Write until its Commit, so the wait runs out after about
  // 10000 ticks.
  EXPECT_RAISES(user.store.BeginWrite(), "53.281");
  EXPECT_NEAR(clock.TickCount().count(), 10000, 100);
  EXPECT_EQ(user.file.CountConnections(false, ConnectionMode::EDITING), 1);

  // Now the holder commits during the wait, and the same call goes through and sees the committed
  // 30.
  clock.on_sleep = [&] {
    holder.Signal();
    EXPECT_EQ(holder.Wait(), 0);
  };
  user.store.BeginWrite();
  EXPECT_EQ(user.Read(3), 30u);
}

TEST_F(SharedFileTest, AQueueHeadedByAFreeSlotIsNoReasonToWait) {
  User user(path_);
  ForgeRegistry([](PageBytes page) {
    RegistryPage registry;
    StoreBytes(registry.Data(), 0, page);
    registry.Enqueue(LAST_CONNECTION_ID);
    StoreBytes(page, 0, registry.Data());
  });
  test::FakeClock clock;
  user.Write(3, 30);
  // An unmoved clock shows that the write went ahead without sleeping.
  EXPECT_EQ(clock.TickCount().count(), 0);
  user.Commit();
  EXPECT_EQ(User(path_).Read(3), 30u);
}

TEST_F(SharedFileTest, ALogNumberIsNotTakenWhileAnotherSlotNamesIt) {
  User user(path_);
  const uint16_t other = user.file.RegisterConnection("About to make its log");
  ASSERT_TRUE(user.file.ReserveLogNumber(other, 0));
  user.store.BeginWrite();
  EXPECT_EQ(user.file.ReadConnectionSlot(user.store.ConnectionId())->log_number, 1);
}

TEST_F(SharedFileTest, AHolderThatDiesDuringTheWaitIsRolledBack) {
  ChildProcess holder([&](Peer& parent) {
    User user(path_);
    user.Write(3, 30);
    parent.Signal();
    parent.Await();
  });
  holder.Await();
  User user(path_);
  test::FakeClock clock;
  // The child is still waiting for a signal, with page 3 uncommitted, when it is killed. The
  // waiting writer has to undo that change, clear the dead slot and remove the log before it goes
  // on.
  clock.on_sleep = [&] { holder.Kill(); };
  user.Write(4, 40);
  user.Commit();
  EXPECT_EQ(user.Read(3), 3u);
  EXPECT_EQ(user.file.CountConnections(), 1);
  EXPECT_THAT(Companions(), testing::IsEmpty());
}

TEST_F(SharedFileTest, ExclusiveUseIsGrantedOnlyToTheSoleUser) {
  User user(path_);
  {
    User other(path_);
    EXPECT_FALSE(user.store.SetAccessMode(OPEN_WRITE));
    EXPECT_EQ(user.file.SharingMode(), OPEN_SHARED_WRITE);
  }
  user.Take(RecordClaim({1}));
  ASSERT_TRUE(user.store.SetAccessMode(OPEN_WRITE));
  EXPECT_RAISES(User{path_}, "1.1399");
  user.Write(3, 30);
  user.Commit();
  EXPECT_THAT(Companions(), testing::IsEmpty());
  // A user who asks just to read gets in beside the exclusive writer, while the default flags were
  // refused above.
  EXPECT_EQ(User(path_, OPEN_SHARED).Read(3), 30u);

  ASSERT_TRUE(user.store.SetAccessMode(OPEN_SHARED));
  // A user who went over to reading no longer has a connection in the registry.
  EXPECT_EQ(user.file.CountConnections(), 0);
  EXPECT_EQ(user.file.TestConnections(), SharedVirezuduFile::NOT_TESTED);
  EXPECT_RAISES(user.Write(3, 31), "49.584");
  ASSERT_TRUE(user.store.SetAccessMode(OPEN_SHARED_WRITE));
  EXPECT_RAISES(user.Write(3, 31), "none");
}

TEST_F(SharedFileTest, AFileOnReadOnlyStorageOpensForReading) {
  using std::filesystem::perms;
  std::filesystem::permissions(path_, perms{0444});
  std::filesystem::permissions(folder_.Path(), perms{0555});
  // The check needs a process of its own, because a root process that gives up its user id with
  // setuid cannot take it back.
  ChildProcess reader([&](Peer&) {
    constexpr uid_t NOBODY = 65534;
    ASSERT_TRUE(geteuid() != 0 || setuid(NOBODY) == 0);  // Nothing is read-only to root.
    User user(path_, OPEN_SHARED_WRITE | OPEN_READ_ONLY_FALLBACK | OPEN_TOGGLE_SHARING);
    EXPECT_EQ(user.file.SharingMode(), OPEN_SHARED);
    EXPECT_EQ(user.Read(4), 4u);
    EXPECT_EQ(user.file.GetCounter(1), 1u);
    EXPECT_RAISES(user.file.NextCounterValue(1), "49.584");
    EXPECT_FALSE(user.store.SetAccessMode(OPEN_SHARED_WRITE));
    user.Commit();
  });
  EXPECT_EQ(reader.Wait(), 0);
  // Without write permission on the folder, an ordinary user could not remove the files in it
  // afterwards.
  std::filesystem::permissions(folder_.Path(), perms::owner_all);
}

}  // namespace
}  // namespace kestrune::engine
