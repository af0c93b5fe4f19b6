/*
 * Tests page chains, a pool allocator, an id table, an intrusive list and a bit set. The chain and
 * allocator tests run on the fixture's in-memory store and read its page pool to see how many
 * pages are alive; the other containers need no store.
 */
#include "engine/storage/pages/bit_set.h"
#include "engine/storage/pages/mmpool.h"
#include "engine/storage/pages/ring_list.h"
#include "tests/engine/storage/pages/memory_store_test.h"

namespace kestrune::engine {
namespace {

using PageChains = test::MemoryStoreTest;

TEST_F(PageChains, FormARingThatLoadsAgainAndIsRefusedWhenItMissesItsStart) {
  PageChain chain;
  chain.Load(&store_, 0, PageAccess::WRITE, 3);
  chain.Data(2)[4079] = 9;
  ASSERT_EQ(chain.FirstPage(), 1u);
  // The word at offset 8 links to the next page: 1 to 2, 2 to 3, and 3 % 3 + 1 = 1 closes the
  // ring.
  for (uint32_t page = 1; page <= 3; ++page) EXPECT_EQ(LoadU32(Page(page).Data(), 8), page % 3 + 1);
  EXPECT_EQ(LoadU32(Page(1).Data(), 12), 3u);

  chain.Load(&store_, 1, PageAccess::READ);
  ASSERT_EQ(chain.Count(), 3u);
  EXPECT_EQ(chain.Data(2)[4079], 9);
  EXPECT_EQ(ResultOf([&] { chain.Load(&store_, 1, PageAccess::READ, 4); }), test::DAMAGED);

  // Page 3 now leads to page 2, so a walk from page 1 would go round without meeting its start
  // again.
  StoreU32(Page(3).Data(), 8, 2);
  EXPECT_EQ(ResultOf([&] { chain.Load(&store_, 1, PageAccess::READ); }), test::DAMAGED);
}

TEST_F(PageChains, APoolFillsEachPageAndTakesThemAllAwayWithIt) {
  for (PageStore* store : std::initializer_list<PageStore*>{&store_, nullptr}) {
    {
      PoolAllocator pool;
      pool.Attach(store);
      EXPECT_EQ(pool.Allocate(0), nullptr);
      auto* first = static_cast<uint8_t*>(pool.Allocate(4079));
      // 4079 + 1 bytes fill a page, so the next byte takes a second page, and 4081 bytes fit in
      // none.
      EXPECT_EQ(pool.Allocate(1), first + 4079);
      EXPECT_EQ(pool_.PageCount(), 1u);
      pool.Allocate(1);
      EXPECT_EQ(pool_.PageCount(), 2u);
      EXPECT_EQ(ResultOf([&] { pool.Allocate(4081); }), IMPOSSIBLE_ARGUMENT);
    }
    EXPECT_EQ(pool_.PageCount(), 0u);
  }
}

TEST(IdValueTable, KeepsThirtyPackedEntries) {
  IdValueTable table;
  for (uint16_t id = 1; id <= 30; ++id) EXPECT_TRUE(table.Set(id, id == 2 ? 0x01020304 : 0));
  EXPECT_FALSE(table.Set(2, 0x01020304));
  EXPECT_EQ(table.Get(31), std::nullopt);
  EXPECT_EQ(ResultOf([&] { table.Set(31, 1); }), CodeOf(Message::COUNTER_TABLE_FULL));

  Bytes stored(180);
  table.Store(stored);
  // An entry takes 6 bytes, id first and low byte first, so id 2 fills bytes 6 to 11.
  EXPECT_EQ(Bytes(&stored[6], &stored[12]), (Bytes{2, 0, 4, 3, 2, 1}));

  IdValueTable merged;
  // The stored table has 0 for id 1, which must replace this 5 for the two to be equal.
  merged.Set(1, 5);
  EXPECT_TRUE(merged.Merge(IdValueTable::Load(stored)));
  EXPECT_EQ(merged, table);
}

TEST(RingList, NodesLeaveWhenTheyAreDestroyedEvenDuringAWalk) {
  struct Node : RingNode {
    int value = 0;
  };
  RingList<Node> list;
  std::optional<Node> nodes[4];
  for (int i = 0; i < 4; ++i) {
    nodes[i].emplace().value = i;
    list.Append(*nodes[i]);
  }
  const auto is_odd = [](const Node& node) { return node.value % 2 == 1; };
  EXPECT_EQ(list.FindFirst(is_odd), &*nodes[1]);
  // The callback destroys the node it is given, so the walk must not need that node afterwards.
  list.ForEach([&](Node& node) {
    if (is_odd(node)) nodes[node.value].reset();
  });
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.FindFirst(is_odd), nullptr);
}

TEST(BitSet, RoundsItsSizeUpAndCountsEachBitOnce) {
  BitSet bits;
  bits.Init(126);
  EXPECT_EQ(bits.Size(), 128u);
  for (const size_t bit : {3, 127, 3}) bits.Set(bit);
  bits.Clear(4);
  EXPECT_EQ(bits.Count(), 2u);
}

}  // namespace
}  // namespace kestrune::engine
