// Damage that the engine can see costs no record and no word: a registry whose links cannot be
// right, and one copy of the change block that passes its check word and is wrong.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/manager/model/item_entries.h"
#include "engine/manager/model/record_entries.h"
#include "engine/storage/files/paged_file.h"
#include "engine/storage/files/registry_page.h"
#include "tests/engine/manager/support/requests.h"

namespace kestrune::test {
namespace {

using namespace protocol;

using engine::ChangeBlock;

const std::vector<std::string> TEXTS = {"holiday pay", "sick leave", "pay day"};
const std::vector<std::string> WORDS = {"day", "holiday", "leave", "pay", "sick"};

class DamagedHeader : public testing::Test {
 protected:
  DamagedHeader() {
    const Infobase book = engine_.Create(NAME);
    RecordPath path;
    for (const std::string& text : TEXTS) path = book.AddRecord(&path, text);
    book.Commit();
  }

  // Changes the primary copy of the change block alone, and gives it a good check word.
  void ForgeChangeBlock(const std::function<void(ChangeBlock&)>& forge) {
    engine::PagedFile reader;
    reader.Open(engine_.Path(NAME), 0, {.tag = FILE_KIND});
    const auto mask = static_cast<uint8_t>(reader.Identity().a);
    std::string file = ReadFile(engine_.Path(NAME));
    ChangeBlock block;
    const size_t offset = ChangeBlock::RANGE.offset;
    StoreBytes(block.bytes, 0, AsBytes(std::string_view(file).substr(offset, block.bytes.size())));
    ASSERT_TRUE(engine::UnmaskBlock(block.bytes, mask));
    forge(block);
    engine::MaskBlock(block.bytes, mask);
    file.replace(offset, block.bytes.size(), AsText(block.bytes));
    WriteFile(engine_.Path(NAME), file);
  }

  // Writes page 1 anew with a good check word.
  void ForgeRegistry(const std::function<void(engine::PageBytes)>& forge) {
    engine::PagedFile file;
    file.Open(engine_.Path(NAME), engine::OPEN_SHARED_WRITE, {.tag = FILE_KIND});
    engine::RegistryPage registry;
    file.ReadPage(engine::REGISTRY_PAGE, registry.Data());
    forge(registry.Data());
    file.WritePage(engine::REGISTRY_PAGE, registry.Data());
  }

  void ExpectAllFound(const Infobase& book, const std::vector<std::string>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(book.ReadRecord(PathOf({static_cast<uint32_t>(i + 1)})), texts[i]);
    }
    EXPECT_EQ(Terms(book, WholeTextItem(book)), WORDS);
  }

  // Opens it again and again, reads everything, commits, and finds that too.
  void ExpectNothingLost() {
    for (int open = 0; open < 2; ++open) ExpectAllFound(engine_.Open(NAME), TEXTS);
    {
      const Infobase book = engine_.Open(NAME);
      const RecordPath last = PathOf({static_cast<uint32_t>(TEXTS.size())});
      book.AddRecord(&last, "pay day");
      book.Commit();
    }
    std::vector<std::string> texts = TEXTS;
    texts.push_back("pay day");
    for (int open = 0; open < 2; ++open) ExpectAllFound(engine_.Open(NAME), texts);
  }

  static constexpr char NAME[] = "handbook-2025.kbx";
  TestEngine engine_;
};

TEST_F(DamagedHeader, AFreeSlotWithAQueueLinkThatCannotBeRight) {
  ForgeRegistry([](engine::PageBytes page) { page[2 * 32 + 9] = 200; });
  ExpectNothingLost();
}

TEST_F(DamagedHeader, AStampOnWhichNoCommitCanBeWrittenInOneCopy) {
  ForgeChangeBlock([](ChangeBlock& block) { block.SetStamp(UINT32_MAX); });
  ExpectNothingLost();
}

TEST_F(DamagedHeader, ARecordTreeRootThatNamesAnotherTreesRootInOneCopy) {
  ForgeChangeBlock([](ChangeBlock& block) {
    engine::IdValueTable roots = block.Roots();
    const uint32_t items = roots.Get(engine::ItemDefinition::TYPE_ID).value_or(0);
    ASSERT_NE(items, 0u);
    roots.Set(engine::RecordEntry::TYPE_ID, items);
    block.SetRoots(roots);
  });
  ExpectNothingLost();
}

}  // namespace
}  // namespace kestrune::test
