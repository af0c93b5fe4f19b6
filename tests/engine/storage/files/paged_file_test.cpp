#include "engine/storage/files/paged_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/storage/files/scramble.h"
#include "engine/storage/pages/page_pool.h"
#include "tests/engine/storage/support/raises.h"
#include "tests/support/temp_folder.h"

namespace kestrune::engine {
namespace {

using Page = std::array<uint8_t, DISK_PAGE_SIZE>;

// The check word as docs/file-format.md gives it, bit by bit.
uint16_t Step(uint16_t crc, uint8_t byte) {
  unsigned entry = crc >> 8;
  for (int bit = 0; bit < 8; ++bit) entry = entry & 1 ? (entry >> 1) ^ 0xA001 : entry >> 1;
  return static_cast<uint16_t>(crc << 8 ^ entry ^ byte);
}

Page ModelScramble(Page page, ScrambleMode mode, uint16_t crc) {
  for (size_t i = page.size() - 1; i >= 2; --i) {
    page[i] = static_cast<uint8_t>(mode == ScrambleMode::A ? page[i] ^ crc : 256 - page[i]);
    crc = Step(crc, page[i]);
  }
  StoreU16(page, 0, crc);
  return page;
}

Bytes ModelUnmask(ByteView stored, uint8_t mask) {
  Bytes plain;
  uint16_t crc = 0;
  for (const uint8_t byte : stored.first(stored.size() - 2)) {
    plain.push_back(byte ^ (mask & crc));
    crc = Step(crc, byte);
  }
  EXPECT_EQ(LoadU16(stored, plain.size()), crc);
  return plain;
}

Page RandomPage() {
  Page page;
  std::ranges::generate(page, std::mt19937(1));
  return page;
}

class PagedFileTest : public testing::Test {
 protected:
  void Create(const FileDescription& description = {}) {
    std::filesystem::remove(path_);
    PagedFile file;
    file.Open(path_, OPEN_CREATE, description);
    file.WritePage(5, RandomPage());
  }

  void Open(OpenFlags flags = OPEN_SHARED_WRITE, const std::string& tag = "") {
    PagedFile().Open(path_, flags, {.tag = tag});
  }

  Bytes Stored(size_t offset, size_t length) {
    const std::string text = test::ReadFile(path_).substr(offset, length);
    return Bytes(text.begin(), text.end());
  }

  void Flip(size_t offset) {
    std::string text = test::ReadFile(path_);
    text[offset] ^= 0x10;
    test::WriteFile(path_, text);
  }

  template <typename Block>
  void Patch(size_t offset, uint8_t value) {
    PagedFile file;
    file.Open(path_, OPEN_WRITE);
    auto block = file.ReadHeaderBlock<Block>();
    block.bytes[offset] = value;
    file.WriteHeaderBlock(block);
  }

  test::TempFolder folder_;
  const std::string path_ = folder_.Path("what?.kbx");
};

TEST_F(PagedFileTest, EveryFormatAndModeIsStoredAsDocumentedAndReadsBack) {
  using enum ScrambleMode;
  const struct {
    uint16_t format;
    ScrambleMode mode;
    uint16_t read_format;
    ScrambleMode stored_mode;
  } cases[] = {{10, A, 10, A}, {10, B, 10, B}, {14, A, 15, A}, {14, B, 15, B},
               {15, A, 15, A}, {15, B, 15, B}, {16, B, 16, B}, {16, A, 16, B}};
  for (const auto& [format, mode, read_format, stored_mode] : cases) {
    SCOPED_TRACE(format);
    Create({FileKind::SHADOW, "APP", "A title", {3, 11, 1}, mode, format});
    PagedFile file;
    file.Open(path_, OPEN_SHARED, {.tag = "APP"});
    EXPECT_EQ(file.Format(), read_format);
    EXPECT_EQ(file.Kind(), FileKind::SHADOW);
    EXPECT_EQ(file.CreationValues(), (std::array<uint16_t, 3>{3, 11, 1}));

    const Bytes base = ModelUnmask(Stored(0, 264), 0);
    const Bytes identity = ModelUnmask(Stored(520, 256), 0xA5);
    const uint32_t seed = LoadU32(identity, 184);
    EXPECT_EQ(LoadU32(base, 212), 0x89ABCDEF);
    EXPECT_EQ(LoadU16(base, 220), format);
    EXPECT_EQ(LoadU16(identity, 222), stored_mode == A ? 0 : 1);
    EXPECT_EQ(TextInField(ModelUnmask(Stored(1510, 320), static_cast<uint8_t>(seed))), "A title");
    EXPECT_EQ(Stored(8192, 4096), format == 10 ? Bytes(4096) : Stored(0, 4096));

    const Page expected = ModelScramble(RandomPage(), stored_mode, static_cast<uint16_t>(seed + 5));
    EXPECT_EQ(Stored(5 * 4096, 4096), Bytes(expected.begin(), expected.end()));
    Page page;
    file.ReadPage(5, page);
    EXPECT_TRUE(std::equal(page.begin() + 2, page.end(), RandomPage().begin() + 2));

    Flip(5 * 4096 + 100);
    EXPECT_RAISES(file.ReadPage(5, page), stored_mode == A ? "48.889" : "48.896");
    EXPECT_RAISES(file.ReadPage(6, page), "3.1399");
  }
}

// Pages of every kind of content and seeds from all over, against the check word taken bit by bit.
TEST(PageScramble, StoresTheDocumentedCheckWordAndTakesItBack) {
  std::mt19937 random(29);
  for (int round = 0; round < 200; ++round) {
    Page page;
    const uint8_t limit = round % 3 == 0 ? 1 : 255;  // Some pages almost all zeros.
    for (uint8_t& byte : page) byte = static_cast<uint8_t>(random() % (limit + 1));
    const auto seed = static_cast<uint16_t>(random());
    for (const ScrambleMode mode : {ScrambleMode::A, ScrambleMode::B}) {
      Page stored = page;
      ScramblePage(stored, mode, seed);
      ASSERT_EQ(stored, ModelScramble(page, mode, seed)) << round;
      ASSERT_TRUE(UnscramblePage(stored, mode, seed));
      ASSERT_TRUE(std::equal(stored.begin() + 2, stored.end(), page.begin() + 2));
    }
  }
}

TEST_F(PagedFileTest, ADamagedBlockIsReadFromItsMirrorAndRepairedOnlyByAWriter) {
  for (const uint16_t format : {14, 15, 16}) {
    Create({.format = format});
    const std::string sound = test::ReadFile(path_);
    for (const size_t offset : {10, 600, 800, 1600, 1900}) Flip(offset);
    const std::string damaged = test::ReadFile(path_);
    Open(OPEN_SHARED);
    EXPECT_TRUE(test::ReadFile(path_) == damaged);
    Open(OPEN_SHARED_WRITE);
    EXPECT_TRUE(test::ReadFile(path_) == sound);
  }
  Flip(1600);
  Flip(8192 + 1600);
  EXPECT_RAISES(Open(), "48.563");
  Create({.format = 10});
  Flip(1600);
  EXPECT_RAISES(Open(), "48.550");
}

TEST_F(PagedFileTest, RefusesWhatIsNotItsKindOfFile) {
  Create();
  Patch<BaseBlock>(210, 0);
  EXPECT_RAISES(Open(), "45.201");
  Create();
  Patch<IdentityBlock>(2, 13);
  EXPECT_RAISES(Open(), "46.230");
  Create();
  Patch<IdentityBlock>(0, 4);
  EXPECT_RAISES(Open(), "46.230");
  Create({.tag = "APP"});
  EXPECT_RAISES(Open(), "47.240");
  EXPECT_RAISES(Open(OPEN_SHARED, "app"), "47.240");
  EXPECT_RAISES(Create({.format = 13}), "46.230");
  EXPECT_FALSE(platform::FileExists(path_));
}

TEST_F(PagedFileTest, CreatingNeverWipesAFile) {
  Create({.tag = "APP"});
  const std::string contents = test::ReadFile(path_);
  PagedFile file;
  file.Open(path_, OPEN_CREATE | OPEN_SHARED, {.tag = "APP"});
  EXPECT_FALSE(file.WasCreated());
  EXPECT_RAISES(Open(OPEN_CREATE | OPEN_SHARED, "OTHER"), "47.240");
  EXPECT_TRUE(test::ReadFile(path_) == contents);

  test::WriteFile(path_, "a letter");
  EXPECT_RAISES(Open(OPEN_CREATE | OPEN_SHARED), "3.1399");
  EXPECT_EQ(test::ReadFile(path_), "a letter");
}

TEST_F(PagedFileTest, APageIsJournaledAsStoredBeforeItIsChecked) {
  const PagePool pool;
  Create();
  Flip(5 * 4096 + 9);
  const Bytes stored = Stored(5 * 4096, 4096);
  PagedFile file;
  file.Open(path_, OPEN_WRITE);
  TransactionLog log;
  log.Open(OPEN_CREATE, folder_.Path("log"), 2, file.Identity());
  Page page{};
  EXPECT_RAISES(file.ReadPage(5, page, &log), "48.896");

  file.WritePage(5, Page{});
  log.Replay(log.HEADER_SIZE, 1, 1, [&](const LogRecord& record) { file.RestoreFromLog(record); });
  EXPECT_EQ(Stored(5 * 4096, 4096), stored);
  EXPECT_RAISES(file.RestoreFromLog({LOG_PAGE_IMAGE, 0, page}), "48.896");
}

}  // namespace
}  // namespace kestrune::engine
