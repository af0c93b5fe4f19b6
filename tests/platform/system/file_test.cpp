/*
 * Checks how files are shared, locked, read and replaced, with a small file in a temporary folder
 * that is made afresh for each test. Two handles in one process stand for two users of the file,
 * and child processes are used where a lock must outlive no one or a write must overlap a read.
 * Injected faults cover failing reads and a full disk.
 */
#include "platform/system/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/child_process.h"
#include "tests/support/faulty_files.h"
#include "tests/support/temp_folder.h"

namespace kestrune::platform {
namespace {

class FileTest : public testing::Test {
 protected:
  FileTest() { test::WriteFile(path_, "old"); }

  File OpenShared(Access access = Access::READ_WRITE) {
    return File::Open(path_, access, Sharing::READ_WRITE).value();
  }

  test::TempFolder folder_;
  // Built from folder_, so it must be declared after it.
  const std::string path_ = folder_.Path("file");
};

TEST_F(FileTest, OpensOnlyWhenBothHandlesAllowWhatTheOtherDoes) {
  const std::pair<Access, Sharing> modes[] = {{Access::READ, Sharing::READ},
                                              {Access::READ, Sharing::READ_WRITE},
                                              {Access::READ_WRITE, Sharing::READ},
                                              {Access::READ_WRITE, Sharing::READ_WRITE}};
  // Rows are the first handle's mode, columns the second's. In the third row the holder writes but
  // shares reading alone: a reader that tolerates writers opens (1), while one that does not, or a
  // second writer, fails (0).
  const bool opens[4][4] = {{1, 1, 0, 0}, {1, 1, 1, 1}, {0, 1, 0, 0}, {0, 1, 0, 1}};
  for (int first = 0; first < 4; ++first) {
    const File held = File::Open(path_, modes[first].first, modes[first].second).value();
    for (int second = 0; second < 4; ++second) {
      EXPECT_EQ(File::Open(path_, modes[second].first, modes[second].second).has_value(),
                opens[first][second])
          << first << " then " << second;
    }
    // The file cannot be removed while a handle is open.
    EXPECT_FALSE(RemoveFile(path_));
  }
  EXPECT_TRUE(RemoveFile(path_));
}

TEST_F(FileTest, AHandleSeesItsOwnLocksAndKeepsThemWhenAskedAgain) {
  File holder = OpenShared();
  File reader = OpenShared(Access::READ);
  // Locks bytes 10 to 14, so 15 is free. A part of the range can be neither locked again nor
  // unlocked by itself.
  ASSERT_TRUE(holder.TryLock(10, 5));

  EXPECT_TRUE(holder.IsLocked(14, 1));
  EXPECT_FALSE(holder.TryLock(12, 1));
  EXPECT_FALSE(holder.Unlock(12, 1));
  EXPECT_TRUE(reader.IsLocked(12, 1));
  EXPECT_FALSE(reader.TryLock(12, 1));
  EXPECT_FALSE(reader.IsLocked(15, 1));

  EXPECT_TRUE(holder.Unlock(10, 5));
  EXPECT_TRUE(reader.TryLock(12, 1));
  // The reader now holds byte 12, which lies within the range.
  EXPECT_FALSE(holder.TryLock(10, 5));
}

TEST_F(FileTest, ALockDiesWithItsProcess) {
  test::ChildProcess child([&](test::Peer& parent) {
    File file = OpenShared();
    ASSERT_TRUE(file.TryLock(7, 1));
    // Signals once the lock is held, then waits, so that the lock is still there when the parent
    // looks and ends by the kill.
    parent.Signal();
    parent.Await();
  });
  ASSERT_TRUE(child.Await());
  const File file = OpenShared();
  EXPECT_TRUE(file.IsLocked(7, 1));
  child.Kill();
  EXPECT_FALSE(file.IsLocked(7, 1));
}

TEST_F(FileTest, AReadNeverSeesHalfAWrite) {
  Bytes page(4096);
  // Makes the file a full page long first, since a reader that came before the writer would
  // otherwise get the three bytes of "old".
  ASSERT_TRUE(OpenShared().WriteAt(0, page));
  test::ChildProcess writer([&](test::Peer& parent) {
    File file = OpenShared();
    parent.Signal();
    // Each write fills the page with a single value, so a page of mixed values would be a torn
    // read.
    for (uint8_t fill = 0; file.WriteAt(0, Bytes(page.size(), fill)); ++fill) {
    }
  });
  ASSERT_TRUE(writer.Await());

  const File file = OpenShared(Access::READ);
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(file.ReadAt(0, page), page.size());
    ASSERT_EQ(page, Bytes(page.size(), page[0]));
  }
}

TEST_F(FileTest, AReadThatTheSeamFailsReportsAnInputError) {
  File file = OpenShared();
  Bytes bytes(3);
  const test::FailingReads failing;
  EXPECT_EQ(file.ReadAt(0, bytes), std::nullopt);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(ReadWholeFile(path_), std::nullopt);
  // Writes still work while reads fail.
  EXPECT_TRUE(file.WriteAt(0, AsBytes("new")));
}

TEST_F(FileTest, ReadsWholeOnlyRegularFilesWithinTheLimit) {
  ASSERT_EQ(mkfifo(folder_.Path("fifo").c_str(), 0600), 0);
  // A file of exactly the limit is read; one byte more is too many.
  EXPECT_EQ(ReadWholeFile(path_, 3), "old");
  EXPECT_FALSE(ReadWholeFile(path_, 2));
  // Opening a fifo to read normally waits for a writer, and there is none, so this must fail
  // rather than hang.
  EXPECT_FALSE(ReadWholeFile(folder_.Path("fifo")));
  EXPECT_FALSE(ReadWholeFile(folder_.Path()));
}

TEST_F(FileTest, IsReplacedWholeOrNotAtAll) {
  ASSERT_EQ(chmod(path_.c_str(), 0600), 0);
  {
    // The fault lasts to the end of this block, and the second attempt runs without it.
    const test::FaultyFiles full(test::Fault::DISK_FULL, 0);
    EXPECT_FALSE(ReplaceWholeFile(path_, "new"));
  }
  EXPECT_EQ(test::ReadFile(path_), "old");
  // A single entry shows that the failed attempt left no temporary file behind.
  EXPECT_EQ(std::ranges::distance(std::filesystem::directory_iterator(folder_.Path())), 1);

  EXPECT_TRUE(ReplaceWholeFile(path_, "new"));
  EXPECT_EQ(test::ReadFile(path_), "new");
  EXPECT_EQ(std::filesystem::status(path_).permissions(), std::filesystem::perms(0600));
}

}  // namespace
}  // namespace kestrune::platform
