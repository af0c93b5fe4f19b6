#include <map>

#include "engine/storage/index/btree_cursor.h"
#include "engine/storage/index/btree_pages.h"
#include "tests/engine/storage/index/sample_records.h"
#include "tests/engine/storage/pages/memory_store_test.h"

namespace kestrune::engine {
namespace {

using test::WordOf;
using test::WordRecord;

class BTrees : public test::MemoryStoreTest {
 protected:
  using Entries = std::vector<std::pair<const std::string, std::string>>;

  Entries ReadAll(bool forward) {
    Entries entries;
    WordRecord record;
    BTreeCursor cursor;
    cursor.Seek(store_, root_, forward ? SeekMode::FIRST : SeekMode::LAST, record);
    for (; cursor.Record(); forward ? cursor.Next() : cursor.Prev()) {
      entries.emplace_back(record.word, record.text);
    }
    return entries;
  }

  void Fill(uint32_t count, size_t text_size) {
    for (uint32_t i = 0; i < count; ++i) {
      tree_.Insert(WordRecord(WordOf(i), std::string(text_size, 'x')));
    }
  }

  Bytes BytesAt(uint32_t page, size_t begin, size_t end) {
    const PinnedPage pinned = Page(page);
    return {pinned.Data().begin() + begin, pinned.Data().begin() + end};
  }

  uint32_t root_ = 0;
  BTree tree_{store_, root_};
};

TEST_F(BTrees, BehaveLikeASortedMapWhateverTheSizesOfKeysAndEntries) {
  const struct {
    size_t key_prefix, text;
    uint32_t keys;
  } shapes[] = {{1, 20, 3000}, {300, 100, 1500}, {2000, 20, 300}, {1, 2020, 300}};
  for (const auto& shape : shapes) {
    std::map<std::string, std::string> model;
    for (uint32_t step = 1; step <= 3 * shape.keys; ++step) {
      // Long shared prefixes make long separators, and so deep trees.
      const uint32_t key = Below(shape.keys);
      WordRecord record(std::string(key % 5 * shape.key_prefix / 4, 'a') + WordOf(key));
      // Half of the changes follow the way that their Find went.
      BTree::Trail trail;
      BTree::Trail* const followed = step % 2 ? &trail : nullptr;
      ASSERT_EQ(tree_.Find(record, followed), model.contains(record.word));
      if (model.contains(record.word)) {
        ASSERT_EQ(record.text, model[record.word]);
      }
      if (Below(3) == 0) {
        ASSERT_EQ(tree_.Delete(record, followed), model.erase(record.word) == 1);
      } else {
        const bool known = model.contains(record.word);
        model[record.word] = record.text = std::string(Below(shape.text), 'a' + step % 26);
        known ? tree_.Put(record, followed) : tree_.Insert(record, followed);
      }
    }
    while (!model.empty()) {
      ASSERT_TRUE(std::ranges::equal(ReadAll(true), model));
      ASSERT_TRUE(std::ranges::equal(ReadAll(false), Entries(model.rbegin(), model.rend())));
      for (size_t n = model.size() / 3 + 1; n > 0; --n) {
        const auto chosen = std::next(model.begin(), Below(model.size()));
        ASSERT_TRUE(tree_.Delete(WordRecord(chosen->first)));
        model.erase(chosen);
      }
    }
    EXPECT_EQ(root_, 0u);
    EXPECT_EQ(store_.PageCount(), 0u);
  }
  EXPECT_EQ(ResultOf([&] { Fill(1, 2040); }), IMPOSSIBLE_ARGUMENT);
}

// Turning at the ends and at the edges of leaves, against the place in a sorted list.
TEST_F(BTrees, ACursorThatWandersStandsWhereAListWouldSay) {
  Fill(300, 88);  // Forty entries to a leaf.
  WordRecord record;
  BTreeCursor cursor;
  cursor.Seek(store_, root_, SeekMode::FIRST, record);
  int place = 0;  // -1 before the first entry, 300 past the last.
  for (int step = 0; step < 5000; ++step) {
    const bool forward = Below(8) < (step / 500 % 2 == 0 ? 5u : 3u);
    const bool moved = forward ? cursor.Next() : cursor.Prev();
    place = std::clamp(place + (forward ? 1 : -1), -1, 300);
    ASSERT_EQ(moved, place >= 0 && place < 300);
    if (!moved) continue;
    ASSERT_EQ(AsText(cursor.Key()).substr(0, WordOf(place).size()), WordOf(place));
    ASSERT_TRUE(cursor.IsLive());
    ASSERT_EQ(cursor.Record()->layer, BASE_LAYER);
    ASSERT_EQ(record.word, WordOf(place));
  }
}

TEST_F(BTrees, AppendingLeavesFullLeavesAndInsertingSplitsInTheMiddle) {
  Fill(41, 88);  // An entry of 98 bytes and its slot: 40 fit a leaf.
  ASSERT_EQ(root_, 3u);
  EXPECT_EQ(BytesAt(1, 6, 24),
            (Bytes{4, 0, 40, 0, 74, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0x9E, 0x0F, 0x3C, 0x0F}));
  EXPECT_EQ(BytesAt(2, 8, 20), (Bytes{1, 0, 0x86, 0x0F, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(BytesAt(3, 6, 24),
            (Bytes{3, 0, 2, 0, 0xE1, 0x0F, 1, 0, 0, 0, 0xF9, 0x0F, 2, 0, 0, 0, 0xF9, 0x0F}));
  EXPECT_EQ(AsText(BytesAt(3, 4089, 4095)), "100004");

  tree_.Insert(WordRecord(WordOf(30) + "a", std::string(88, 'x')));
  EXPECT_EQ(LeafPage(Page(1).Data()).Count(), 19);
  EXPECT_EQ(LeafPage(Page(4).Data()).Count(), 22);
  EXPECT_EQ(LeafPage(Page(2).Data()).Previous(), 4u);
}

TEST_F(BTrees, AScanMovesBothWaysStopsAtTheEndsAndRewritesInPlace) {
  Fill(100, 88);
  WordRecord record(WordOf(96) + "a");
  const int32_t steps[] = {5, 1, -60, -60, 0};
  std::vector<std::pair<std::string, int32_t>> calls;
  tree_.Scan(SeekMode::KEY, record, [&](int32_t moved, bool& rewrite) {
    calls.emplace_back(record.word, moved);
    record.text[0] = 'y';
    rewrite = moved == 60;
    return steps[calls.size() - 1];
  });
  EXPECT_EQ(
      calls,
      (decltype(calls){
          {WordOf(97), 1}, {WordOf(99), 2}, {WordOf(99), 0}, {WordOf(39), 60}, {WordOf(0), 39}}));
  for (const auto& [word, text] : ReadAll(true)) EXPECT_EQ(text[0] == 'y', word == WordOf(39));
}

TEST_F(BTrees, LinksThatLoopAreReportedAsDamage) {
  Fill(200, 88);
  LeafPage(Page(4).Data()).SetNext(2);
  EXPECT_EQ(ResultOf([&] { ReadAll(true); }), test::DAMAGED);
  NodePage(Page(root_).Data()).SetChild(0, root_);
  EXPECT_EQ(ResultOf([&] { tree_.Put(WordRecord()); }), test::DAMAGED);
}

TEST_F(BTrees, DamagedPagesGiveAResultOrAClearError) {
  Fill(200, 88);
  const uint32_t sound_root = root_;
  const int reports = CountDamageReports(1500, store_.PageCount(), [&] {
    root_ = sound_root;
    for (int i = 0; i < 10; ++i) tree_.Put(WordRecord(WordOf(Below(200)), std::string(500, 'y')));
    for (uint32_t i = 0, first = Below(150); i < 50; ++i)
      tree_.Delete(WordRecord(WordOf(first + i)));
    ReadAll(Below(2));
  });
  EXPECT_GT(reports, 500);
}

}  // namespace
}  // namespace kestrune::engine
