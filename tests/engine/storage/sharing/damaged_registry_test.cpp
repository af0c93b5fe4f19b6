// A registry whose links or modes cannot be right is made anew, and shuts nobody out.

#include <gmock/gmock.h>

#include "tests/engine/storage/sharing/shared_file_fixture.h"

namespace kestrune::engine {
namespace {

using test::SlotByte;

// Damages the registry page and then lets users open the file as usual. They must neither be shut
// out nor count the damage as a user, and the page must be sound again once they have opened the
// file.
class DamagedRegistryTest : public SharedFileTest {
 protected:
  // Flips a bit of page 1 as it is stored, so that its check word is wrong.
  void Flip(size_t offset) {
    PagedFile file;
    file.Open(path_, OPEN_SHARED_WRITE);
    PageImage page;
    file.ReadRawPage(REGISTRY_PAGE, page);
    page[offset] ^= 4;
    file.WriteRawPage(REGISTRY_PAGE, page);
  }

  bool IsRegistrySound() {
    // A plain PagedFile is used because a User would repair the page on opening, before it could
    // be judged.
    PagedFile file;
    file.Open(path_, 0);
    RegistryPage registry;
    return file.ReadPageAsItIs(REGISTRY_PAGE, registry.Data()) && registry.IsSound();
  }

  // Users come and go as before, and each finds what the one before it committed.
  void ExpectUsersToComeAndGo() {
    for (uint32_t value = 30; value < 33; ++value) {
      User user(path_);
      // The values form a chain: the first user finds the original 3 and writes 30, the next finds
      // 30 and writes 31.
      EXPECT_EQ(user.Read(3), value == 30 ? 3u : value - 1);
      EXPECT_EQ(user.Read(6), 6u);
      user.Write(3, value);
      user.Commit();
      // Only this user counts, so whatever user the damage seemed to show has been cleared away.
      EXPECT_EQ(user.file.CountConnections(), 1);
      EXPECT_TRUE(IsRegistrySound());
    }
    EXPECT_THAT(Companions(), testing::IsEmpty());
  }
};

TEST_F(DamagedRegistryTest, LinksAndModesThatCannotBeRightLockNobodyOut) {
  // Slot 1 is the sentinel of the queue, and slots name each other by number in their link bytes.
  // Each case breaks one rule of these links or modes, and the forged page keeps a good check
  // word.
  const struct {
    const char* damage;
    std::function<void(PageBytes)> forge;
  } cases[] = {
      {"a free slot whose next link is beyond the last slot",
       [](PageBytes page) { page[SlotByte(2, test::NEXT)] = 200; }},
      {"a free slot whose next link names a free slot",
       [](PageBytes page) { page[SlotByte(2, test::NEXT)] = 3; }},
      {"a free slot whose previous link names the sentinel",
       [](PageBytes page) { page[SlotByte(3, test::PREVIOUS)] = 1; }},
      {"a free slot in mode 3", [](PageBytes page) { page[SlotByte(2, test::MODE)] = 3; }},
      {"a queue that begins with a free slot",
       [](PageBytes page) { page[SlotByte(1, test::NEXT)] = 7; }},
      {"a queue without an end", [](PageBytes page) { page[SlotByte(1, test::PREVIOUS)] = 0; }},
      {"a dead user in mode 9",
       [](PageBytes page) {
         page[SlotByte(2, test::MODE)] = 9;
         page[SlotByte(2, test::LOG_NUMBER)] = 4;
         page[SlotByte(2, test::NAME)] = 'G';
       }},
      {"a dead user queued behind nobody",
       [](PageBytes page) {
         // The previous link of slot 3 names slot 3 itself, so the slot waits behind no other.
         page[SlotByte(3, test::MODE)] = 2;
         page[SlotByte(3, test::NEXT)] = 1;
         page[SlotByte(3, test::PREVIOUS)] = 3;
         page[SlotByte(3, test::NAME)] = 'G';
       }},
      {"a page of another kind", [](PageBytes page) { page[DiskPage::KIND_OFFSET] = 4; }},
  };
  for (const auto& [damage, forge] : cases) {
    SCOPED_TRACE(damage);
    Create({});
    ForgeRegistry(forge);
    // Makes sure that the forgery counts as damage; otherwise the rest of the case would prove
    // nothing.
    EXPECT_FALSE(IsRegistrySound());
    ExpectUsersToComeAndGo();
  }
}

TEST_F(DamagedRegistryTest, AWrongCheckWordLocksNobodyOut) {
  for (const size_t offset : {SlotByte(2, test::NAME), size_t{41}, size_t{3000}}) {
    SCOPED_TRACE(offset);
    Create({});
    Flip(offset);
    ExpectUsersToComeAndGo();
  }
}

TEST_F(DamagedRegistryTest, ALiveUserKeepsItsSlotAndTheEditControl) {
  User holder(path_);
  // The write without a commit gives the holder the edit control, which it keeps through the
  // repair.
  holder.Write(3, 30);
  const uint16_t id = holder.store.ConnectionId();
  // Its name is gone, and so are the queue's links to it.
  ForgeRegistry([&](PageBytes page) {
    page[SlotByte(id, test::NAME)] = 0;
    // A sentinel linked to itself is an empty queue, so the registry no longer tells that the
    // holder is editing.
    page[SlotByte(1, test::NEXT)] = page[SlotByte(1, test::PREVIOUS)] = 1;
    page[SlotByte(5, test::NEXT)] = 99;
  });

  // Opening repairs the registry. It has to keep the holder's slot and mode, or this user could
  // start to edit beside it.
  User other(path_);
  const auto slot = other.file.ReadConnectionSlot(id);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->mode, ConnectionMode::EDITING);
  EXPECT_EQ(other.file.CountConnections(false, ConnectionMode::EDITING), 1);
  EXPECT_TRUE(IsRegistrySound());

  // The holder has to finish first, since only one user at a time can have the edit control.
  holder.Commit();
  other.Write(4, 40);
  other.Commit();
  EXPECT_EQ(User(path_).Read(3), 30u);
  EXPECT_EQ(User(path_).Read(4), 40u);
}

}  // namespace
}  // namespace kestrune::engine
