/*
 * Tests the hash table that spans pages and the word dictionary that uses it. The table is tested
 * by itself with made-up keys, while the dictionary tests read the English one built by the
 * fixture, check the exact places of its fields, and damage single values to see that opening
 * refuses them.
 */
#include "engine/manager/language/root_page.h"
#include "tests/engine/manager/language/english_store.h"

namespace kestrune::test {
namespace {

using namespace engine;
using EnglishDictionary = EnglishStore;

TEST(PagedHashTable, IsSizedByPrimesAndHashesByRotation) {
  for (const auto& [n, next] : {std::pair{0u, 3u}, {2, 3}, {8, 11}, {13, 13}, {1000, 1009}}) {
    EXPECT_EQ(NextPrime(n), next);
  }
  for (const auto& [n, previous] : {std::pair{7u, 7u}, {10, 7}, {100, 97}}) {
    EXPECT_EQ(PreviousPrime(n), previous);
  }
  // Each byte is combined by XOR and the 16 bits are rotated left by 5. For "a", 0x61 becomes
  // 0x0C20; with "b", 0x0C20 ^ 0x62 is 0x0C42, which rotates to 0x8841.
  EXPECT_EQ(PagedHashTable::Hash("a"), 0x0C20);
  EXPECT_EQ(PagedHashTable::Hash("ab"), 0x8841);

  PagedHashTable table = PagedHashTable::Create(1000, 0);
  table.Shrink();
  // A header of 16 bytes and 1020 slots of 4 bytes fill 4096 bytes, and 1019 is the largest prime
  // not above 1020.
  EXPECT_EQ(table.BucketCount(), 1019u);
  EXPECT_EQ(table.SlotCount(), 1020u);
}

TEST(PagedHashTable, KeepsTheFirstOfEqualKeysAndRefusesCollisionsWhenFull) {
  PagedHashTable table = PagedHashTable::Create(3, 0);
  // Records 2k and 2k + 1 share a key, so 2200 records have 1100 different keys.
  const auto key_of = [](uint16_t record) { return std::to_string(record / 2); };
  const auto find = [&](uint16_t record) {
    return table.Find(key_of(record), [&](uint16_t met) { return met / 2 == record / 2; });
  };
  for (uint16_t record = 0; record < 2200; ++record) {
    table.Insert(key_of(record), record, PagedHashTable::NO_PROBE_LIMIT,
                 [&](uint16_t met) { return met / 2 == record / 2; });
  }
  for (uint16_t record = 0; record < 2200; record += 2) {
    // Asks with the second record of a pair and must get the first. Only 1020 keys fit, so those
    // from record 2040 on are missing.
    ASSERT_EQ(find(record + 1), record < 2 * 1020 ? std::optional(record) : std::nullopt);
  }
}

TEST_F(EnglishDictionary, FindsEveryWordByItsWholeTextOrItsFullWidth) {
  ASSERT_EQ(dictionary_.WordCount(), 1000u);
  EXPECT_EQ(dictionary_.WordWidth(), 14u);
  for (uint16_t code = 1; code <= 1000; ++code) {
    ASSERT_EQ(dictionary_.CodeOfWord(dictionary_.WordOfCode(code)), code);
  }
  EXPECT_EQ(dictionary_.WordOfCode(1), "the");
  EXPECT_EQ(dictionary_.CodeOfWord("that"), 16);
  EXPECT_EQ(dictionary_.CodeOfWord("th"), std::nullopt);
  EXPECT_EQ(dictionary_.CodeOfWord("thex"), std::nullopt);
  // Text beyond the width of 14 is ignored, so the plural finds the singular. Shorter words are
  // compared whole, which is why "thex" fails above.
  EXPECT_EQ(dictionary_.WordOfCode(dictionary_.CodeOfWord("administrations").value()),
            "administration");
}

TEST_F(EnglishDictionary, IsStoredAtFixedPlaces) {
  const PinnedPage model(store_, PageAccess::READ, store_.GetRoot(9));
  const ByteView page = model.Data();
  EXPECT_EQ(LoadU16(page, 6), 7);
  // The low half is the word width at offset 8, the high half the word count at 10.
  EXPECT_EQ(LoadU32(page, 8), 1000u << 16 | 14);
  // The two arrays are inverse to each other: entry 2 holds 'e', and the entry for 'e' holds 2.
  EXPECT_EQ(LoadU16(page, 20 + 2 * 2), 'e');
  EXPECT_EQ(LoadU16(page, 540 + 2 * 'e'), 2);
  EXPECT_EQ(LoadU8(page, 1058 + 6 * 'e'), 5);
  EXPECT_EQ(TextInField(Slice(page, 2594)), "Guest");
  EXPECT_EQ(TextInField(Slice(page, 2622)), "Owner");
  EXPECT_EQ(dictionary_.Model().OwnerName(), "Owner");
  EXPECT_EQ(dictionary_.Model().ShadowName(), "Shadow");
  EXPECT_EQ(dictionary_.Model().DefaultLevelName(), "Normal Level");
  const PinnedPage words(store_, PageAccess::READ, LoadU32(page, 12));
  // Words lie 14 bytes apart after a header of 16, so entry 2 starts at 44.
  EXPECT_EQ(TextInField(Slice(words.Data(), 16 + 2 * 14)), "be");
}

TEST_F(EnglishDictionary, IsRefusedWhenDamaged) {
  const uint32_t model = store_.GetRoot(TEXT_MODEL_PAGE.root);
  const uint32_t hash_table = dictionary_.Model().Shape().hash_table;
  // Uses the bucket count of 1019 to find the slot where the search for "the" begins. The last two
  // cases put the slot's own number there, and then 1020, one past the last slot.
  const uint16_t slot = PagedHashTable::Hash("the") % 1019;
  const struct {
    uint32_t page;
    size_t offset;
    uint16_t value;
    const char* error;
  } cases[] = {{model, 8, 0, "ERROR 23.65: "},
               {model, 8, 17, "ERROR 48."},
               {model, 10, 4000, "ERROR 48."},
               {model, 10, 0xFFFF, "ERROR 48."},
               {model, 540, 300, "ERROR 48."},
               {hash_table, 16u + 4 * slot, slot, "ERROR 48."},
               {hash_table, 16u + 4 * slot, 1020, "ERROR 48."}};
  for (const auto& damage : cases) {
    // Takes the damage back after each case, so that the next one meets only its own.
    const LevelGuard undone(store_);
    StoreU16(PinnedPage(store_, PageAccess::WRITE, damage.page).Data(), damage.offset,
             damage.value);
    EXPECT_EQ(ResultOf([&] { WordDictionary::Open(store_, language_); }), -10) << damage.offset;
    EXPECT_TRUE(LastErrorText().starts_with(damage.error)) << LastErrorText();
  }
}

}  // namespace
}  // namespace kestrune::test
