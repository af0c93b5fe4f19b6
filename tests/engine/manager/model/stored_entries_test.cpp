// What record requests leave in the layers for a reconcile, and how they treat what it leaves.
#include <gtest/gtest.h>

#include "engine/manager/model/item_entries.h"
#include "engine/manager/objects/fields.h"
#include "engine/manager/objects/open_record.h"
#include "engine/manager/objects/record_changes.h"
#include "tests/engine/manager/support/requests.h"

namespace kestrune::test {

using namespace protocol;
namespace {

using namespace engine;

// Makes changes by requests but reads the layers directly, since no request shows the stored flags
// or the base copy.
class StoredEntries : public testing::Test {
 protected:
  // Looked up on each call, because a test replaces `book_` and the old manager does not belong to
  // the new handle. The casts hold only while `book_` is the handle of an infobase.
  VirezuduManager& Manager() {
    return *static_cast<EngineVirezuduHandle*>(static_cast<EngineHandle*>(book_))->manager;
  }

  RecordEntry InShadow(uint32_t number) {
    RecordEntry record(Manager().FormatNumber(), Tumbler{number});
    record.layer = SHADOW_LAYER;
    EXPECT_TRUE(record.Find(*Manager().Layer(SHADOW_LAYER))) << number;
    return record;
  }

  // The buffer takes 100 bytes, ample for the short texts here, and is cut to the length that was
  // read.
  std::string BaseCopyOf(uint32_t number) {
    RecordBeingRead copy(Manager(), {Manager().Layer(SHADOW_LAYER), InShadow(number).base_copy});
    Bytes text(100);
    text.resize(copy.Read(text));
    return std::string(AsText(text));
  }

  void Destroy(uint32_t number) {
    const RecordPath path = PathOf({number});
    Send(book_, FE_DESTROY_RECORD, DestroyRecordBlock{.path = &path});
  }

  // Each goes after the one before it, so they stand at {1} to {count}, as the tests expect.
  void AddRecords(int count) {
    RecordPath last;
    for (int i = 0; i < count; ++i) last = book_.AddRecord(&last, "master");
  }

  TestEngine engine_;
  Infobase book_ = engine_.Create("book.kbx");
};

TEST_F(StoredEntries, AShadowSaysWhatItChangedAndKeepsTheMastersText) {
  const uint32_t level = AddLevel(book_, "Part");
  const uint32_t group = AddItem(book_, "Red", ITEM_GROUP);
  AddRecords(5);
  book_.Commit();
  book_.Close();
  book_ = engine_.CreateShadow("shadow.kbx", "book.kbx");

  const RecordPath second = PathOf({2}), third = PathOf({3}), fourth = PathOf({4});
  book_.RewriteRecord(PathOf({1}), "once");
  book_.RewriteRecord(PathOf({1}), "twice");
  Send(book_, FE_SET_RECORD_LEVEL, RecordLevelBlock{.path = &second, .level_id = level});
  Send(book_, FE_ADD_RECORD_TO_GROUP, GroupRecordBlock{.item_id = group, .path = &third});
  Destroy(5);
  // Record 5 was just destroyed, so the new one takes its place. This must come before record 4
  // goes, which is the position it is added after.
  const RecordPath fifth = book_.AddRecord(&fourth, "in its place");
  Destroy(4);
  const RecordPath sixth = book_.AddRecord(&fifth, "new");
  book_.Commit();
  // The second round follows a commit, so these changes meet entries that the shadow already
  // holds. Flags and base copy must stay as the first round left them.
  book_.RewriteRecord(PathOf({1}), "thrice");
  book_.RewriteRecord(sixth, "still new");
  book_.Commit();

  // One value for each record, 1 to 6. Record 5 was destroyed and replaced, so it has the 0x02 of
  // the destroyed record 4 on top of the 0x11 of the new record 6.
  const uint16_t flags[] = {0x90, 0x04, 0x08, 0x02, 0x13, 0x11};
  for (uint32_t number = 1; number <= std::size(flags); ++number) {
    // For an entry that was written, the hits flag may be set or not, so it is masked out before
    // comparing.
    const uint16_t hits_bit = flags[number - 1] & ENTRY_WRITTEN ? CHANGED_HITS : 0;
    EXPECT_EQ(InShadow(number).flags & ~hits_bit, flags[number - 1]) << number;
    // Only record 1 replaced a text of the master, and it keeps that text, not "once" or "twice".
    EXPECT_EQ(BaseCopyOf(number), number == 1 ? "master" : "") << number;
  }
}

TEST_F(StoredEntries, AMarkEndsWithAReviewARewriteOrTheRecord) {
  const uint32_t set = AddItem(book_, std::string(RECONCILE_SET_NAME), ITEM_WHOLE_TEXT);
  AddRecords(4);
  // Builds by hand what marks a record: the marker in its entry and its place in the set. Both
  // must be there, as the end of the test checks both.
  for (uint32_t number = 1; number <= 4; ++number) {
    RecordEntry record = RequiredRecord(Manager(), {number}, Site{0});
    AmendRecord(Manager(), record, CHANGED_MARKER, [&] { record.marker = 1; });
    ItemDefinition item;
    ASSERT_TRUE(FindItemById(Manager(), set, item));
    Manager().Pending().ChangeEntryHits(item, HitSet::Of({number}), {});
  }
  book_.Commit();

  const RecordPath first = PathOf({1});
  // Three ways to end a mark, one for each of the first three records, while record 4 keeps its
  // own.
  Send(book_, FE_MARK_RECORD_RECONCILED, RecordPathBlock{.path = &first});
  book_.RewriteRecord(PathOf({2}), "reviewed");
  Destroy(3);
  book_.Commit();

  EXPECT_EQ(Find(book_, {{QN_FIELD, set}}), Places{{4}});
  // Record 3 is left out because it no longer exists and could not be opened.
  for (const uint32_t number : {1, 2, 4}) {
    const RecordPath path = PathOf({number});
    EXPECT_EQ(+Send(book_, FE_OPEN_RECORD, OpenRecordBlock{.path = &path}).header.status,
              number == 4 ? FE_STATUS_RECORD_MARKED : 0);
  }
}

}  // namespace
}  // namespace kestrune::test
