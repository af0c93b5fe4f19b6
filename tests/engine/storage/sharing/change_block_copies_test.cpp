// One copy of the change block that passes its check word and is wrong is not trusted over the
// other, nor made the file's for good by a commit.

#include <functional>
#include <string>
#include <utility>

#include "tests/engine/storage/sharing/shared_file_fixture.h"

namespace kestrune::engine {
namespace {

constexpr uint64_t PRIMARY = ChangeBlock::RANGE.offset;
// The mirror lies a whole number of pages after the primary, so it has the same offset within its
// page.
constexpr uint64_t MIRROR = PRIMARY + MIRROR_PAGE * DISK_PAGE_SIZE;
constexpr uint16_t FIRST_TREE = 10;
constexpr uint16_t SECOND_TREE = 11;

// Pages 3 to 6 hold their own numbers; two roots name pages 3 and 5.
class ChangeBlockCopiesTest : public SharedFileTest {
 protected:
  ChangeBlockCopiesTest() {
    User user(path_);
    user.store.SetRoot(FIRST_TREE, 3);
    user.store.SetRoot(SECOND_TREE, 5);
    user.Commit();
  }

  // Changes one copy alone, and gives it a good check word.
  void Forge(uint64_t copy, const std::function<void(ChangeBlock&)>& forge) {
    PagedFile reader;
    reader.Open(path_, 0);
    // The block is stored under a mask made of the low byte of the file's identity. It has to be
    // unmasked before a field can be changed, and masked again before it goes back.
    const auto mask = static_cast<uint8_t>(reader.Identity().a);
    std::string file = test::ReadFile(path_);
    ChangeBlock block;
    StoreBytes(block.bytes, 0, AsBytes(std::string_view(file).substr(copy, block.bytes.size())));
    ASSERT_TRUE(UnmaskBlock(block.bytes, mask));
    forge(block);
    MaskBlock(block.bytes, mask);
    file.replace(copy, block.bytes.size(), AsText(block.bytes));
    test::WriteFile(path_, file);
  }

  static void SetRoot(ChangeBlock& block, uint16_t id, uint32_t value) {
    // The table is a copy, so the change reaches the block only through SetRoots.
    IdValueTable roots = block.Roots();
    roots.Set(id, value);
    block.SetRoots(roots);
  }

  // Both strings are the bytes as stored, still masked, which is enough to tell whether the copies
  // are equal or have changed.
  std::pair<std::string, std::string> Copies() const {
    const std::string file = test::ReadFile(path_);
    return {file.substr(PRIMARY, ChangeBlock::RANGE.length),
            file.substr(MIRROR, ChangeBlock::RANGE.length)};
  }

  bool CopiesAgree() const { return Copies().first == Copies().second; }

  // Everything reads as before, a commit works, and so does the next opener.
  void ExpectNothingLost() {
    {
      User user(path_);
      for (uint32_t number = 3; number <= 6; ++number) EXPECT_EQ(user.Read(number), number);
      EXPECT_EQ(user.store.GetRoot(FIRST_TREE), 3u);
      EXPECT_EQ(user.store.GetRoot(SECOND_TREE), 5u);
      // Checked before this user writes anything, so the repair is the work of opening and
      // reading, not of the commit below.
      EXPECT_TRUE(CopiesAgree());
      user.Write(4, 40);
      user.Commit();
    }
    User next(path_);
    EXPECT_EQ(next.Read(4), 40u);
    EXPECT_EQ(next.Read(6), 6u);
    EXPECT_EQ(next.store.GetRoot(SECOND_TREE), 5u);
    // The real stamp of so young a file is small. A forged one, 1000 higher or UINT32_MAX, would
    // show here if the commit had built on it.
    EXPECT_LT(next.file.Stamp(), 100u);
  }
};

TEST_F(ChangeBlockCopiesTest, AWrongCopyIsToldByWhatHoldsTogether) {
  // The check word stays good in each case, so the wrong copy is given away only by what it says.
  // The true roots are 3 and 5: a first root of 5 clashes with the second tree, and a first unused
  // page of 4 lies below the root 5.
  const struct {
    const char* damage;
    std::function<void(ChangeBlock&)> forge;
  } cases[] = {
      {"a stamp on which no commit can be written",
       [](ChangeBlock& block) { block.SetStamp(UINT32_MAX); }},
      {"a stamp that no page or counter shows",
       [](ChangeBlock& block) { block.SetStamp(block.Stamp() + 1000); }},
      {"a stamp older than the pages",
       [](ChangeBlock& block) { block.SetStamp(block.Stamp() - 2); }},
      {"a root that names another tree's root",
       [](ChangeBlock& block) { SetRoot(block, FIRST_TREE, 5); }},
      {"a root that names a page beyond the last",
       [](ChangeBlock& block) { SetRoot(block, FIRST_TREE, 70); }},
      {"a root that names the registry",
       [](ChangeBlock& block) { SetRoot(block, SECOND_TREE, 1); }},
      {"a root that is gone", [](ChangeBlock& block) { SetRoot(block, SECOND_TREE, 0); }},
      {"a first unused page below a root",
       [](ChangeBlock& block) { SetRoot(block, ROOT_NEXT_UNUSED_PAGE, 4); }},
  };
  const std::string sound = test::ReadFile(path_);
  for (const uint64_t copy : {PRIMARY, MIRROR}) {
    for (const auto& [damage, forge] : cases) {
      SCOPED_TRACE(testing::Message()
                   << damage << (copy == PRIMARY ? " in the primary" : " in the mirror"));
      // The case before has repaired the file and committed to it, so each one starts again from
      // the sound bytes.
      test::WriteFile(path_, sound);
      Forge(copy, forge);
      ExpectNothingLost();
    }
  }
}

TEST_F(ChangeBlockCopiesTest, AReaderThatMayNotWriteUsesTheRightCopyAndLeavesTheFile) {
  Forge(PRIMARY, [](ChangeBlock& block) { block.SetStamp(UINT32_MAX); });
  const auto damaged = Copies();
  {
    // Opened without the right to write, this user has to pick the mirror in memory and cannot
    // repair the primary.
    User reader(path_, OPEN_SHARED);
    EXPECT_EQ(reader.Read(5), 5u);
    EXPECT_LT(reader.file.Stamp(), 100u);
  }
  EXPECT_EQ(Copies(), damaged);
}

TEST_F(ChangeBlockCopiesTest, CopiesThatCannotBeToldApartAreReadButNotCommittedOn) {
  // Both name a page that is in use and named by no other root.
  Forge(PRIMARY, [](ChangeBlock& block) { SetRoot(block, FIRST_TREE, 4); });
  const auto damaged = Copies();
  User user(path_);
  EXPECT_EQ(user.Read(6), 6u);
  // The primary says 4 and the mirror 3, and nothing else in the file speaks against either.
  // Reading goes by the primary, but a write is refused, since a commit would settle the question
  // for good.
  EXPECT_EQ(user.store.GetRoot(FIRST_TREE), 4u);
  EXPECT_RAISES(user.Write(6, 60), "48.896");
  EXPECT_EQ(Copies(), damaged);
}

TEST_F(ChangeBlockCopiesTest, DamageMadeTheSameInBothCopiesTakesNoCommit) {
  // With both copies equally wrong there is no better one to turn to. Pages can still be read, but
  // no commit may build on this stamp.
  Forge(PRIMARY, [](ChangeBlock& block) { block.SetStamp(UINT32_MAX); });
  Forge(MIRROR, [](ChangeBlock& block) { block.SetStamp(UINT32_MAX); });
  User user(path_);
  EXPECT_EQ(user.Read(6), 6u);
  EXPECT_RAISES(user.Write(6, 60), "48.896");
}

TEST_F(ChangeBlockCopiesTest, ACopyThatFailsItsCheckWordIsRepaired) {
  const std::string sound = test::ReadFile(path_);
  for (const uint64_t copy : {PRIMARY, MIRROR}) {
    std::string file = sound;
    // Unlike Forge, this leaves the check word as it was, so the copy no longer passes its check.
    file[copy + 100] ^= 1;
    test::WriteFile(path_, file);
    ExpectNothingLost();
  }
}

}  // namespace
}  // namespace kestrune::engine
