/*
 * Checks strings, heap failure, per-thread storage, files, a reader-writer lock and a cache,
 * mostly through their results at a limit. Two tests touch state of the whole process: one
 * switches system memory off and must switch it on again, and one uses a slot reserved while the
 * program starts. TryFrame catches a raised error and hands it back, so that its code and text can
 * be compared.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "gateway/base/gateway_error.h"
#include "gateway/base/gateway_file.h"
#include "gateway/base/gateway_init.h"
#include "gateway/base/keyed_cache.h"
#include "gateway/base/text_string.h"
#include "platform/system/memory.h"
#include "tests/support/temp_folder.h"

namespace kestrune::gateway {
namespace {

using testing::ElementsAre;

TEST(TextString, ComparesSplitsAndCopies) {
  TextString text("query=x");
  EXPECT_NE(text.Compare("Query=", LetterCase::INCLUDED, 6), 0);
  EXPECT_EQ(text.Compare("Query=", LetterCase::IGNORED, 6), 0);
  // Without a length the strings are compared to their ends: the 'x' left over is folded to upper
  // case and set against the terminator, which gives 'X'.
  EXPECT_EQ(text.Compare("Query=", LetterCase::IGNORED), 'X');
  EXPECT_LT(TextString("a").Compare("_", LetterCase::IGNORED), 0);  // As 'A'.
  EXPECT_THAT(TextString("/a//b/").Tokens("/"), ElementsAre("a", "b"));

  // Replacing no characters at 5 inserts: "querys=x", then "querys=xyz". That is ten characters,
  // so a buffer of ten keeps nine and the terminator.
  text.Replace(5, 0, "s");
  text.Append("yz");
  text.Upper();
  char buffer[10];
  text.CopyOut(buffer);
  EXPECT_STREQ(buffer, "QUERYS=XY");
}

TEST(GatewayHeap, RaisesErrorThreeOrGivesNullWhenMemoryRunsOut) {
  struct Large : GatewayObject {
    char bytes[20000];
  };
  platform::RefuseSystemMemory(true);
  const std::unique_ptr<Large> object(new Large);
  const auto error = TryFrame([] { HeapBytes bytes(20000); });
  // Memory must be back before the expectations run, because a failing one allocates its message.
  platform::RefuseSystemMemory(false);

  EXPECT_EQ(object, nullptr);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, ErrorCode::OUT_OF_MEMORY);
  EXPECT_EQ(error->site.line, 542);
  EXPECT_EQ(error->text, "Insufficient memory");
  // A lock still held would show as a hang in join, not as a failed expectation.
  std::thread([] { HeapBytes bytes(20000); }).join();  // The heap's lock was left.
}

// Reserved during static initialization, before a test starts a thread that sets up its block.
const size_t slot = ReserveThreadSlots(4);

TEST(ThreadBlock, IsEachThreadsOwnAndStartsAsZeros) {
  // The threads run one after the other, so the second would read 7 if it were given the first
  // one's block uncleared.
  for (int i = 0; i < 2; ++i) {
    std::thread([] {
      ASSERT_TRUE(InitGatewayThread());
      EXPECT_EQ(LoadU32(ThreadBlock(), slot), 0u);
      StoreU32(ThreadBlock(), slot, 7);
      TermGatewayThread();
    }).join();
  }
}

TEST(GatewayFile, OpensByItsFlags) {
  const test::TempFolder folder;
  const std::string path = folder.Path("a.txt");
  GatewayFile file, other;
  EXPECT_EQ(TryFrame([&] { file.OpenOrRaise(path, 0); })->text, path + ": the file does not exist");
  EXPECT_FALSE(file.Open(folder.Path(), 0));

  ASSERT_TRUE(file.Open(path, GatewayFile::READ_WRITE | GatewayFile::CREATE_NEW));
  file.Write("one");
  EXPECT_FALSE(other.Open(path, GatewayFile::READ_WRITE | GatewayFile::CREATE_NEW));
  // Denying writers fails while `file` is open for writing.
  EXPECT_FALSE(other.Open(path, GatewayFile::DENY_WRITING));
  ASSERT_TRUE(other.Open(path, GatewayFile::READ_WRITE | GatewayFile::APPEND));
  other.Write("two");
  // The limit is inclusive: six bytes pass at 6 and raise at 5. Reading starts at the front,
  // although "one" left the position at 3.
  EXPECT_EQ(file.ReadAll(6), "onetwo");
  EXPECT_EQ(TryFrame([&] { file.ReadAll(5); })->code, ErrorCode::FILE_READ);
  ASSERT_TRUE(file.Open(path, GatewayFile::READ_WRITE | GatewayFile::CREATE_EMPTY));
  EXPECT_EQ(GatewayFile::FileExists(path)->size, 0u);
}

TEST(GatewayFile, MakesNames) {
  EXPECT_EQ(GatewayFile::MergePath("/var/web.txt", "??.log"), "/var/??.log");
  // The first path supplies just what the second lacks, here the extension and above the folder.
  EXPECT_EQ(GatewayFile::MergePath("/var/web.txt", "/tmp/old"), "/tmp/old.txt");

  const test::TempFolder folder;
  for (const char digit : std::string("012345689")) test::WriteFile(folder.Path({&digit, 1}), "");
  EXPECT_EQ(GatewayFile::FillUniqueName(folder.Path("?")), folder.Path("7"));
}

TEST(ReaderWriterLock, KeepsReadersAndWritersApart) {
  ReaderWriterLock lock;
  int first = 0, second = 0;
  const auto write = [&] {
    for (int i = 0; i < 2000; ++i) {
      const WriterGuard guard(lock);
      ++first;
      // Yielding between the two steps gives readers a chance to see them unequal if the lock
      // fails.
      std::this_thread::yield();
      ++second;
    }
  };
  const auto read = [&] {
    for (int i = 0; i < 2000; ++i) {
      const ReaderGuard guard(lock);
      ASSERT_EQ(first, second);
    }
  };
  {
    // The threads join at the end of this block, so the total, two writers times 2000, is read
    // after they finish.
    const std::jthread threads[] = {std::jthread(write), std::jthread(write), std::jthread(read),
                                    std::jthread(read)};
  }
  EXPECT_EQ(second, 4000);
}

TEST(KeyedCache, EvictsTheOldestEntriesThatAreNotInUse) {
  struct Entry {
    int key;
    size_t bytes = 0;
    bool Matches(int wanted) const { return key == wanted; }
    size_t SizeInBytes() const { return bytes; }
  };
  KeyedCache<Entry> cache(2);
  const auto insert = [&](int key) { cache.Insert(std::make_shared<Entry>(Entry{key})); };
  const auto keys = [&] {
    std::vector<int> found;
    for (int key = 9; key > 0; --key) {
      if (cache.Find(key)) found.push_back(key);
    }
    return found;
  };
  for (const int key : {1, 2, 3}) insert(key);
  EXPECT_THAT(keys(), ElementsAre(3, 2));

  // A busy entry stays, and the others come and go beside it.
  auto in_use = cache.Find(2);
  for (const int key : {4, 5, 6, 7}) insert(key);
  EXPECT_THAT(keys(), ElementsAre(7, 2));
  auto also_in_use = cache.Find(7);
  // With 2 and 7 both held, the cache goes over its limit of two rather than drop either.
  insert(8);
  EXPECT_THAT(keys(), ElementsAre(8, 7, 2));
  in_use.reset();
  also_in_use.reset();
  // Both released entries go. The lookups just before ended with 2, yet 8 outlives it, so a lookup
  // does not make an entry younger.
  insert(9);
  EXPECT_THAT(keys(), ElementsAre(9, 8));

  KeyedCache<Entry> pictures(20, 100);
  // Three entries of 40 make 120 bytes, over the limit of 100, so the first is dropped and 80
  // remain.
  for (const int key : {1, 2, 3}) pictures.Insert(std::make_shared<Entry>(Entry{key, 40}));
  EXPECT_EQ(pictures.Count(), 2);
  EXPECT_EQ(pictures.Bytes(), 80);
  pictures.Insert(std::make_shared<Entry>(Entry{4, 101}));  // Larger than all of it.
  EXPECT_FALSE(pictures.Find(4));
  EXPECT_TRUE(pictures.Find(3));
}

}  // namespace
}  // namespace kestrune::gateway
