#include "engine/storage/files/afile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/storage/files/paths.h"
#include "tests/engine/storage/support/raises.h"
#include "tests/support/fake_clock.h"
#include "tests/support/faulty_files.h"
#include "tests/support/temp_folder.h"

namespace kestrune::engine {
namespace {

using namespace std::chrono_literals;

class AFileTest : public testing::Test {
 protected:
  AFileTest() { test::WriteFile(path_, "data"); }

  test::TempFolder folder_;
  test::FakeClock clock_;
  const std::string path_ = folder_.Path("book.kbx");
  AFile file_;
  AFile other_;
};

TEST_F(AFileTest, BufferedTransfersAgreeWithAModel) {
  file_.Open(OPEN_WRITE, path_, 64);
  std::string model = "data";
  std::mt19937 random(1);
  for (int step = 0; step < 5000; ++step) {
    const size_t offset = random() % 2 ? file_.Position() : random() % (model.size() + 1);
    std::string text(random() % 100, static_cast<char>('a' + step % 26));
    file_.Seek(offset);
    if (const unsigned choice = random() % 20; choice == 0) {
      file_.SetEnd(offset);
      model.resize(offset);
    } else if (choice < 10) {
      file_.Write(AsBytes(text));
      model.replace(offset, text.size(), text);
    } else {
      Bytes read(text.size());
      read.resize(file_.Read(read));
      ASSERT_EQ(AsText(read), model.substr(offset, text.size()));
    }
    ASSERT_EQ(file_.Size(), model.size());
  }
  file_.Close();
  EXPECT_EQ(test::ReadFile(path_), model);
}

TEST_F(AFileTest, CreatesTheFirstFreeNameAndNeverTakesAnExistingOne) {
  std::filesystem::create_directory(folder_.Path("why?"));
  for (int number = 0; number < 10; ++number) {
    file_.Open(OPEN_CREATE | OPEN_WRITE, folder_.Path("why?/a.?"));
    EXPECT_EQ(file_.GetName(), folder_.Path("why?/a.") + std::to_string(number));
  }
  EXPECT_RAISES(file_.Open(OPEN_CREATE | OPEN_WRITE, folder_.Path("why?/a.?")), "0.1399");
  EXPECT_RAISES(file_.Open(OPEN_WRITE, folder_.Path("b.?")), "1.1399");
  EXPECT_RAISES(file_.Open(OPEN_CREATE | OPEN_WRITE, folder_.Path("missing/a.???")), "0.1399");
}

TEST_F(AFileTest, ReadsPastTheEndWaitForAWriterAndThenRaise) {
  file_.Open(OPEN_SHARED, path_);
  Bytes bytes(3);
  EXPECT_RAISES(file_.ReadAt(2, bytes), "3.1399");
  EXPECT_RAISES(file_.ReadAt(4, bytes), "2.1399");
  EXPECT_GE(clock_.TickCount(), 20s);

  clock_.on_sleep = [&] { test::WriteFile(path_, "database"); };
  file_.ReadAt(4, bytes);
  EXPECT_EQ(AsText(bytes), "bas");
}

TEST_F(AFileTest, AFailedReadRaisesAtOnce) {
  file_.Open(OPEN_SHARED, path_);
  Bytes bytes(3);
  const test::FailingReads failing;
  EXPECT_RAISES(file_.ReadAt(0, bytes), "2.1399");
  EXPECT_EQ(clock_.TickCount(), platform::Milliseconds{});
}

TEST_F(AFileTest, LocksWaitFiveSecondsAndTheFirstByteKeepsOpenersOut) {
  file_.Open(OPEN_SHARED_WRITE, path_);
  other_.Open(OPEN_SHARED_WRITE, path_);
  other_.LockRange({0, 10});
  EXPECT_TRUE(file_.TestRange({9, 1}));
  EXPECT_FALSE(file_.TestRange({10, 1}));
  EXPECT_RAISES(file_.LockRange({5, 1}), "9.1399");
  EXPECT_NEAR(clock_.TickCount().count(), 5000, 100);
  EXPECT_RAISES(file_.UnlockRange({5, 1}), "6.1399");
  EXPECT_RAISES(AFile().Open(OPEN_SHARED, path_), "5.1399");

  clock_.on_sleep = [&] { other_.UnlockRange({0, 10}); };
  EXPECT_RAISES(file_.LockRange({5, 1}), "none");
}

TEST_F(AFileTest, SharingIsRefusedOrFallsBackWhileAnotherWrites) {
  file_.Open(OPEN_SHARED_WRITE, path_);
  file_.LockRange({7, 1});
  other_.Open(OPEN_WRITE | OPEN_TOGGLE_SHARING, path_);
  EXPECT_TRUE(other_.IsShared());
  EXPECT_FALSE(file_.SetSharingMode(OPEN_WRITE));
  EXPECT_TRUE(other_.TestRange({7, 1})) << "the refusal lost a lock";

  other_.Close();
  EXPECT_TRUE(file_.SetSharingMode(OPEN_WRITE));
  EXPECT_TRUE(file_.TestRange({100, 1}));
  other_.Open(OPEN_SHARED_WRITE | OPEN_READ_ONLY_FALLBACK, path_);
  EXPECT_FALSE(other_.IsWritable());
  EXPECT_FALSE(other_.SetSharingMode(OPEN_SHARED_WRITE));
  EXPECT_EQ(other_.Size(), 4u);
}

TEST(Paths, AreSplitMergedAndShortened) {
  EXPECT_EQ(SplitPath("/a.b/c").Flags(), PATH_HAS_FOLDER | PATH_HAS_NAME);
  EXPECT_EQ(SplitPath(".L??").Flags(), PATH_HAS_EXTENSION | PATH_HAS_WILDCARD);
  EXPECT_EQ(MergePath(".L00", "/data/book.kbx"), "/data/book.L00");
  EXPECT_EQ(MergePath("lock/b", "/data/book.kbx"), "lock/b.kbx");
  EXPECT_EQ(MakeShortFileName("/my data/MY BOOK.LONGEXT"), "/my data/MY_BOOK.LON");
  EXPECT_EQ(MakeShortFileName("a.b?[cdefgh.k+"), "a_b__cde.k_");
}

}  // namespace
}  // namespace kestrune::engine
