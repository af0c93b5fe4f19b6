#include "engine/storage/files/transaction_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/storage/pages/page_pool.h"
#include "tests/engine/storage/support/raises.h"
#include "tests/support/temp_folder.h"

namespace kestrune::engine {
namespace {

using namespace std::string_literals;

constexpr FileIdentity IDENTITY{0x04030201, 0x08070605};

std::string Replayed(TransactionLog& log, uint16_t lowest, uint16_t highest) {
  std::string text;
  log.Replay(TransactionLog::HEADER_SIZE, lowest, highest, [&](const LogRecord& record) {
    text += std::to_string(record.value) + std::string(AsText(record.payload)) + ";";
  });
  return text;
}

TEST(TransactionLog, FramesRecordsAndReplaysThoseThatAreWhole) {
  const PagePool pool;
  const test::TempFolder folder;
  const std::string path = folder.Path("book.000");
  {
    TransactionLog log;
    log.Open(OPEN_CREATE, folder.Path("book.???"), 9, IDENTITY);
    ASSERT_EQ(log.GetName(), path);
    log.Append({1, 7, AsBytes("page")});
    log.Append({19, 8, {}});
    const uint64_t end = log.End();
    log.Append({2, 9, Bytes(DISK_PAGE_SIZE)});
    log.Flush();
    log.Truncate(end);
    log.Append({21, 3, AsBytes("ab")});
    EXPECT_EQ(Replayed(log, 16, 23), "8;3ab;");
  }
  EXPECT_EQ(test::ReadFile(path).substr(80),
            "\x1A\0\1\2\3\4\5\6\7\x08\x09\0"
            "\1\0\7\0\0\0\4\0page"
            "\x13\0\x08\0\0\0\0\0"
            "\x15\0\3\0\0\0\2\0ab"s);

  EXPECT_RAISES(TransactionLog().Open(0, path, 9, {1, 2}), "43.232");
  EXPECT_RAISES(TransactionLog().Open(0, path, 8, IDENTITY), "43.232");
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
  TransactionLog log;
  log.Open(0, path, 9, IDENTITY);
  EXPECT_EQ(Replayed(log, 0, 32), "7page;8;");
}

}  // namespace
}  // namespace kestrune::engine
