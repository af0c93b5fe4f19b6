/*
 * Tests claims on names, records and levels, by which the users of a shared file keep out of each
 * other's way. Several users, in this process or in a child, open the same file; one takes a claim
 * and another asks whether it is taken or tries to take it. The tests follow a claim to its end:
 * with its level, its user or its process. The last two look at the lock file that goes with the
 * claims, where it lies and how it is named in the title block.
 */
#include <gmock/gmock.h>

#include "engine/storage/sharing/lock_file.h"
#include "tests/engine/storage/sharing/shared_file_fixture.h"
#include "tests/support/child_process.h"

namespace kestrune::engine {
namespace {

using test::ChildProcess;
using test::Peer;
using testing::ElementsAre;
using testing::IsEmpty;
using ClaimTest = SharedFileTest;

// Tells only of the claims of others; one that the asker holds itself does not count.
bool IsTaken(User& asker, auto claim) { return ClaimTable(asker.store).IsClaimedByOther(claim); }

TEST_F(ClaimTest, AnotherProcessIsRefusedUntilTheOwnerDies) {
  ChildProcess owner([&](Peer& parent) {
    User user(path_);
    user.Take(RecordClaim({3, 125}));
    user.Take(LevelNameClaim("Book"));
    parent.Signal();
    // Keeps the process and its claims alive. The parent sends no signal but kills it here, so it
    // has no chance to give anything back.
    parent.Await();
  });
  owner.Await();
  User user(path_);
  EXPECT_RAISES(user.Take(RecordClaim({3, 125})), "41.157");
  EXPECT_RAISES(user.Take(RecordClaim({3, 126})), "none");

  owner.Kill();
  EXPECT_RAISES(user.Take(RecordClaim({3, 125})), "none");
  User heir(path_);
  // The first connection had id 2, so the heir now has the dead owner's id. It must not inherit
  // the claim on the book with it.
  ASSERT_EQ(heir.store.ConnectionId(), 2);
  EXPECT_FALSE(IsTaken(user, LevelNameClaim("Book"))) << "it outlived its connection id";
  EXPECT_TRUE(IsTaken(heir, RecordClaim({3, 125})));
}

TEST_F(ClaimTest, OutlivesInnerCommitsAndEndsWithItsLevelOrTheOutermost) {
  User other(path_);
  for (const auto end : {&Transaction::CommitLevel, &Transaction::AbortLevel}) {
    User user(path_);
    user.Take(SecurityNameClaim("outer"));
    LevelGuard middle(user.store);
    LevelGuard inner(user.store);
    user.Write(3, 30);
    // Claiming again what an outer level holds must not tie the claim to this inner level: it is
    // still there after the abort of the middle one.
    user.Take(SecurityNameClaim("outer"));
    user.Take(ItemNameClaim(4, "inner"));
    user.Take(LevelIdClaim(7, 2));
    // The commit passes the inner claims on to the middle level, whose abort then ends them.
    inner.Commit();
    EXPECT_TRUE(IsTaken(other, ItemNameClaim(4, "inner")));

    middle.Abort();
    EXPECT_FALSE(IsTaken(other, ItemNameClaim(4, "inner")));
    EXPECT_FALSE(IsTaken(other, LevelIdClaim(7, 2)));
    EXPECT_TRUE(IsTaken(other, SecurityNameClaim("outer")));
    (user.store.*end)();
    EXPECT_FALSE(IsTaken(other, SecurityNameClaim("outer")));
  }
  // This user is gone at the end of the statement, and its claim must not show up under the next
  // user.
  User(path_).Take(SecurityNameClaim("closed"));
  const User same_id(path_);
  EXPECT_FALSE(IsTaken(other, SecurityNameClaim("closed")));
}

TEST_F(ClaimTest, ClassesAreKeptApartAndOnlyOthersAreCounted) {
  User user(path_);
  User other(path_);
  for (uint32_t i = 0; i < 1000; ++i) user.Take(LevelPositionClaim({i, 1}));
  user.Take(ItemNameClaim(1, "name"));
  other.Take(ResourceNameClaim(1, "name"));
  other.Take(LevelPositionClaim({5}));
  {
    // A claim made directly on the table ends with its object. The count of 1 below is therefore
    // position 5 alone, without 6 and without the resource name.
    LevelPositionClaim forgotten({6});
    ClaimTable(other.store).Claim(forgotten);
  }

  LevelPositionClaim kind;
  EXPECT_EQ(ClaimTable(user.store).CountOtherClaims(kind), 1);
  EXPECT_EQ(ClaimTable(other.store).CountOtherClaims(kind), 1000);
  user.Commit();
  EXPECT_EQ(ClaimTable(other.store).CountOtherClaims(kind), 0);
  EXPECT_EQ(ClaimTable(user.store).CountOtherClaims(kind), 1);
}

TEST_F(ClaimTest, CompanionsGoToTheirFoldersAndLeaveWithTheLastUser) {
  std::filesystem::create_directory(folder_.Path("lock"));
  std::filesystem::create_directory(folder_.Path("log"));
  const struct {
    uint16_t format;
    std::set<std::string> names;
  } cases[] = {{16, {"lock/my long book.kbx.L00", "log/my long book.kbx.000"}},
               {10, {"my long book.kbx.L00", "my long book.kbx.000"}}};
  for (const auto& [format, names] : cases) {
    Create({.format = format});
    {
      // Declared first and so destroyed last: the companions must outlast the other user and go
      // with this one.
      const User last(path_);
      User user(path_);
      user.Take(RecordClaim({1}));
      EXPECT_EQ(Companions(), names);
      EXPECT_EQ(user.file.ReadTitleBlock().LockFileExtension(), ".L00");
    }
    EXPECT_THAT(Companions(), IsEmpty());
    EXPECT_EQ(User(path_).file.ReadTitleBlock().LockFileExtension(), "");
  }
}

TEST_F(ClaimTest, TheStoredNameOfALockFileIsNotTrusted) {
  std::filesystem::create_directory(folder_.Path("x"));
  User user(path_);
  // Plants a lock file for the given identity and then names it in the title block, as if an
  // earlier user had left it.
  const auto name_lock_file = [&](const std::string& name, const std::string& stored,
                                  FileIdentity identity) {
    LockFile(OPEN_CREATE | OPEN_SHARED, folder_.Path(name), identity);
    TitleBlock block;
    block.SetLockFileExtension(stored);
    user.file.WriteTitleBlock(block);
  };
  // The extension is a valid one, but the file belongs to another identity, so the claim is
  // refused rather than made there.
  name_lock_file("my long book.kbx.L07", ".L07", {1, 2});
  EXPECT_RAISES(User(path_).Take(RecordClaim({1})), "42.354");
  // Only an extension of ours is taken: the rest of the name is the infobase's.
  for (const std::string name : {"x/a.L00", "my_long_.L01"}) {
    name_lock_file(name, name, user.file.Identity());
    user.Take(RecordClaim({1}));
    EXPECT_EQ(user.file.ReadTitleBlock().LockFileExtension(), ".L00");
    // Giving up write access and taking it again lets go of the lock file, so that the next name
    // is looked at afresh.
    user.store.SetAccessMode(OPEN_SHARED);
    user.store.SetAccessMode(OPEN_SHARED_WRITE);
  }
  EXPECT_THAT(Companions(), ElementsAre("my long book.kbx.L07", "my_long_.L01", "x/a.L00"));
}

}  // namespace
}  // namespace kestrune::engine
