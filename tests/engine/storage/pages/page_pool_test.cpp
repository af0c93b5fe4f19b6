/*
 * Tests the page pool alone and then a cached file that draws its pages from such a pool. The pool
 * tests cover its limit, the choice of the page to evict, and running out of owners or memory. In
 * the file tests a plain writer changes the file behind the cache's back, as another user would,
 * and publishes a stamp and change counters; the cached reader has to drop, keep or wait for pages
 * accordingly. A fake clock makes the waiting take no real time.
 */
#include "engine/storage/pages/page_pool.h"

#include <gtest/gtest.h>

#include "engine/storage/files/cached_file.h"
#include "platform/system/file_calls.h"
#include "platform/system/registry.h"
#include "tests/engine/storage/support/raises.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"

namespace kestrune::engine {
namespace {

TEST(PagePool, TakesItsLimitFromTheRegistry) {
  const platform::RegistryKey key(platform::RegistryRoot::LOCAL_MACHINE,
                                  "Software\\Kestrune\\Server\\Cache");
  EXPECT_EQ(PagePool().PageLimit(), 1024u);
  EXPECT_EQ(key.Read("Bytes"), "4194304");
  // The default of 4194304 bytes gives 1024 pages, so a page counts as 4096 bytes. 8388608 / 4096
  // is 2048, but 1048576 / 4096 is only 256 and is raised to the floor of 512, as is -1. The
  // default comes last, which leaves the registry as the first pool had it.
  const std::pair<const char*, size_t> cases[] = {
      {"1048576", 512}, {"8388608", 2048}, {"-1", 512}, {"1234567890123456", 0}, {"4194304", 1024}};
  for (const auto& [setting, limit] : cases) {
    key.Write("Bytes", setting);
    EXPECT_EQ(PagePool().PageLimit(), limit) << setting;
  }
}

TEST(PagePool, EvictsTheLeastRecentlyUsedPageThatIsNotPinned) {
  PagePool pool(3);
  const OwnerId owner = pool.AllocOwner();
  const auto insert = [&](uint32_t key) {
    MemPage* page = pool.AllocPage(owner);
    // The pin has to be there before the page goes in, or a later insert could evict it. With four
    // pinned pages the pool goes over its limit of 3 rather than fail.
    page->pin_count = 1;
    pool.InsertPage(key, page);
    return page;
  };
  // All in one bucket.
  MemPage* pages[] = {insert(1), insert(1025), insert(2049), insert(3073)};
  EXPECT_EQ(pool.CachedPageCount(), 4u);

  // Key 1 keeps its pin. Of the others, 3073 and 1025 were released first, so they make way for
  // key 2, and the keys 1, 2049 and 2 remain.
  for (const int index : {3, 1, 2}) pool.ReleasePage(pages[index]);
  insert(2);
  EXPECT_EQ(pool.FindPage(1, owner), pages[0]);
  EXPECT_EQ(pool.FindPage(2049, owner), pages[2]);
  EXPECT_EQ(pool.FindPage(2049, COMMON_OWNER), nullptr);
  EXPECT_EQ(pool.PageCount(), 3u);
}

TEST(PagePool, RaisesWhenOwnersOrMemoryRunOut) {
  PagePool pool(10);
  // Owner numbers run from 1 to 254, and the next request raises until one is given back.
  for (OwnerId owner = 1; owner < 255; ++owner) ASSERT_EQ(pool.AllocOwner(), owner);
  EXPECT_RAISES(pool.AllocOwner(), "25.352");
  pool.AllocPage(7);
  pool.FreeOwner(7);
  EXPECT_EQ(pool.PageCount(), 0u);
  EXPECT_EQ(pool.AllocOwner(), 7);

  platform::RefuseSystemMemory(true);
  EXPECT_RAISES(pool.AllocPage(7), "25.473");
  platform::RefuseSystemMemory(false);
}

// writer_ goes straight to the file, and file_ is the cache under test. A page is published when
// its stamp is not above the stamp in the change counters.
class CachedFileTest : public testing::Test, public ChangeListener {
 protected:
  CachedFileTest() {
    writer_.Open(folder_.Path("a.kbx"), OPEN_CREATE | OPEN_SHARED);
    // Pages 3, 259 and 1027 lie multiples of 256 apart and share a change counter; page 4 has
    // another.
    for (const PageNumber number : {3, 4, 259, 1027}) WritePage(number, 1);
    Publish(1, 3);
    file_.Open(folder_.Path("a.kbx"), OPEN_SHARED);
    file_.AddChangeListener(*this);
  }

  void NoteChange() override { ++changes_noted_; }

  void WritePage(PageNumber number, uint32_t stamp) {
    std::array<uint8_t, DISK_PAGE_SIZE> page{};
    DiskPage(page).SetStamp(stamp);
    writer_.WritePage(number, page);
  }

  void Publish(uint32_t stamp, PageNumber changed) {
    auto block = writer_.ReadChangeCounters();
    block.SetStamp(stamp);
    block.NoteChanged(changed);
    writer_.WriteChangeCounters(block);
  }

  // ReadPage returns the page pinned, so the stamp is copied out before the pin is given up.
  uint32_t StampOfPage(PageNumber number) {
    MemPage* page = file_.ReadPage(number);
    const uint32_t stamp = DiskPage(page->data).Stamp();
    pool_.ReleasePage(page);
    return stamp;
  }

  PagePool pool_{100};
  test::TempFolder folder_;
  test::FakeClock clock_;
  PagedFile writer_;
  CachedFile file_;
  int changes_noted_ = 0;
};

TEST_F(CachedFileTest, ARefreshFreesThePagesUnderAChangedCounter) {
  for (const PageNumber number : {3, 4, 1027}) StampOfPage(number);
  MemPage* pinned = file_.ReadPage(259);
  file_.Refresh();
  EXPECT_EQ(changes_noted_, 0);

  WritePage(3, 2);
  Publish(2, 3);
  // Until a refresh the cache goes on serving the copy it has, although the file holds stamp 2.
  EXPECT_EQ(StampOfPage(3), 1u);
  EXPECT_EQ(file_.Refresh(), 2u);
  EXPECT_EQ(changes_noted_, 1);
  // Pages 3 and 1027 are gone at once. Page 259 is under the same counter but pinned, so it goes
  // when its pin does, and only page 4 is left.
  EXPECT_EQ(pool_.PageCount(), 2u);
  pool_.ReleasePage(pinned);
  EXPECT_EQ(pool_.PageCount(), 1u);
  EXPECT_EQ(StampOfPage(3), 2u);

  Publish(0x10001, 4);
  file_.Refresh();
  EXPECT_EQ(StampOfPage(3), 2u);
  WritePage(3, 0x10002);
  Publish(0x10002, 3);  // The counter has come round to the same value.
  file_.Refresh();
  EXPECT_EQ(StampOfPage(3), 0x10002u);
}

TEST_F(CachedFileTest, ANewerPageWaitsForItsCommitToBePublishedOrUndone) {
  for (const PageNumber number : {3, 4}) WritePage(number, 2);
  EXPECT_RAISES(file_.ReadPage(3), "24.287");
  EXPECT_NEAR(clock_.TickCount().count(), 10000, 100);
  EXPECT_EQ(pool_.PageCount(), 0u);

  // The hook runs while the reader waits. Putting the old page back stands for an undone commit,
  // and publishing stamp 2 for a finished one; either ends the wait.
  clock_.on_sleep = [&] { WritePage(4, 1); };
  EXPECT_EQ(StampOfPage(4), 1u);
  clock_.on_sleep = [&] { Publish(2, 3); };
  EXPECT_EQ(StampOfPage(3), 2u);
}

// A scan in the order of the file reads runs of pages with one system call each. What it reads
// ahead is only cached when it is sound and published; the rest is read, and answers as it always
// did, when it is asked for.
TEST_F(CachedFileTest, AScanInFileOrderReadsAheadOnlyWhatItMayKeep) {
  // Counts the reads of this process while it lives and lets each operation through. The
  // destructor puts back the calls it replaced.
  struct CountedReads final : platform::FileCalls {
    CountedReads() : previous(platform::ReplaceFileCalls(this)) {}
    ~CountedReads() { platform::ReplaceFileCalls(previous); }
    bool Allow(const platform::FileOperation& operation) override {
      reads += operation.kind == platform::FileOperation::Kind::READ;
      return true;
    }
    platform::FileCalls* previous;
    int reads = 0;
  };
  for (PageNumber number = 5; number < 40; ++number) WritePage(number, 1);
  std::array<uint8_t, DISK_PAGE_SIZE> garbage;
  garbage.fill(0x5A);
  writer_.WriteRawPage(20, garbage);
  WritePage(21, 2);  // Its commit has not been published.

  CountedReads counted;
  for (PageNumber number = 3; number < 20; ++number) EXPECT_EQ(StampOfPage(number), 1u);
  EXPECT_LE(counted.reads, 10) << "17 pages";
  const int reads = counted.reads;
  // Pages 22 to 24 came with the earlier reads, so the garbage in page 20 and the unpublished page
  // 21 did not spoil the rest of their run.
  for (const PageNumber number : {22, 23, 24}) EXPECT_EQ(StampOfPage(number), 1u);
  EXPECT_EQ(counted.reads, reads);

  EXPECT_RAISES(file_.ReadPage(20), "48.896");
  EXPECT_RAISES(file_.ReadPage(21), "24.287");
  Publish(2, 21);
  EXPECT_EQ(StampOfPage(21), 2u);
}

}  // namespace
}  // namespace kestrune::engine
