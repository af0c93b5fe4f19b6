// The stored lists of one index entry in one layer.
#include "engine/manager/hits/hit_lists.h"

#include <gtest/gtest.h>

#include "engine/manager/hits/hit_set_writer.h"
#include "engine/manager/model/change_bits.h"
#include "engine/manager/model/entry_hit_lists.h"
#include "engine/manager/model/term_entries.h"
#include "engine/storage/pages/versioned_page_store.h"
#include "tests/engine/manager/support/engine_fixture.h"

namespace kestrune::engine {
namespace {

class StoredHitLists : public testing::Test {
 protected:
  // Opens the list afresh at the stored address, so the count comes from what was written to the
  // store.
  uint32_t CountAt(BlockAddress address) { return HitSet::OpenForReading(store_, address).Count(); }

  test::TestEngine engine_;
  VersionedPageStore store_;
  // Declared after store_ because it is built from it; members are destroyed in reverse order, so
  // the guard goes first.
  LevelGuard level_{store_};
};

TEST_F(StoredHitLists, SpanManyBlocksAndFreeWhatTheyReplace) {
  HitSetWriter writer;
  // Entries run from 200.1 to 1200000.6000, and entry i stands at index i - 1.
  for (uint32_t i = 1; i <= 6000; ++i) writer.Add(Tumbler{i * 200, i});
  HitLists lists;
  ApplySetToHitLists(store_, writer.Close(), lists.added, lists.removed);
  const size_t pages = store_.PageCount();
  ASSERT_GT(pages, 3);

  for (uint32_t i = 1; i <= 20; ++i) {
    // Each new position falls inside the list: 50001 comes right after 50000.250, which is entry
    // 250 at index 249, and so takes index 250.
    AddPositionToHitLists(store_, {i * 50000 + 1}, lists.added, lists.removed);
  }
  HitSet stored = HitSet::OpenForReading(store_, lists.added);
  EXPECT_EQ(stored.Count(), 6020);
  EXPECT_EQ(stored.GetEntry(6019), (Tumbler{1200000, 6000}));
  EXPECT_EQ(stored.GetEntry(250), Tumbler{50001});
  // Twenty additions may cost two pages at most, which fails if the blocks of replaced lists stay
  // in use.
  EXPECT_LE(store_.PageCount(), pages + 2);
}

TEST_F(StoredHitLists, CancelOppositeChangesAndTakeAnEmptyTermWithThem) {
  FieldWordEntry word(7, "sea");
  word.layer = MEMORY_LAYER;
  const auto update = [&](uint32_t position, HitChange change) {
    UpdateEntryHitLists(word, store_, {position}, change, WhenEmpty::DROP);
  };
  update(1, HitChange::ADD);
  update(2, HitChange::REMOVE);
  ASSERT_TRUE(word.Find(store_));
  EXPECT_EQ(word.flags, CHANGED_HITS);
  EXPECT_EQ(CountAt(word.hits.added), 1);
  EXPECT_EQ(CountAt(word.hits.removed), 1);

  // Adding position 2 again only takes it out of the removed list; the added list still counts
  // one, and the emptied list's address becomes null.
  update(2, HitChange::ADD);
  EXPECT_EQ(CountAt(word.hits.added), 1);
  EXPECT_TRUE(word.hits.removed.IsNull());
  // This undoes the last change left, and with WhenEmpty::DROP the entry itself goes too.
  update(1, HitChange::REMOVE);
  EXPECT_FALSE(word.Exists(store_));
}

}  // namespace
}  // namespace kestrune::engine
