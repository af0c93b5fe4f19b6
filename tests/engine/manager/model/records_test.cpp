/*
 * Checks the record requests one by one on a single connection: numbering, refusals, IDs,
 * versions, open readers and writers, and groups. Each test has its own engine and an empty
 * infobase, whose members are declared so that the engine comes first and goes last. The helpers
 * wrap the requests, with the handle from `Open` passed on to `Write` and `Close`. Commits and
 * rollbacks are placed between the steps to show which state belongs to the transaction and which
 * to an open handle.
 */
#include <gtest/gtest.h>

#include "tests/engine/manager/support/requests.h"

namespace kestrune::test {

using namespace protocol;
namespace {

class Records : public testing::Test {
 protected:
  EngineHandle* Open(const RecordPath& path, OpenMode mode) {
    return Send(book_, FE_OPEN_RECORD, OpenRecordBlock{.path = &path, .mode = mode}).handle;
  }
  // The count has 16 bits, so a text must stay below 65536 bytes to be passed whole.
  static void Write(EngineHandle* record, std::string_view text) {
    Send(record, FE_WRITE_RECORD, WriteBlock{.data = text.data(), .count = uint16_t(text.size())});
  }
  // Returns the result instead of expecting success, since closing a writer is where its text can
  // be refused.
  static int16_t Close(EngineHandle* record) {
    return Attempt(record, FE_CLOSE_RECORD, CloseRecordBlock{});
  }
  uint32_t Version(const RecordPath& path) {
    return Send(book_, FE_GET_RECORD_VERSION, GetRecordVersionBlock{.path = &path}).version;
  }

  TestEngine engine_;
  Infobase book_ = engine_.Create("book.kbx");
};

TEST_F(Records, NewOnesAreNumberedBetweenTheirNeighbours) {
  const RecordPath first = book_.AddRecord(nullptr, "one");
  EXPECT_EQ(PlaceOf(first), Place{1});
  EXPECT_EQ(PlaceOf(book_.AddRecord(&first, "two")), Place{2});
  // No whole number lies between 1 and 2, so the path gets a further part, 16384, and sorts after
  // {1} and before {2}.
  EXPECT_EQ(PlaceOf(book_.AddRecord(&first, "between")), (Place{1, 16384}));
  // {0} holds no record but serves as a position before {1}. The text is empty, and such a record
  // must still be found and read.
  const RecordPath before_all = PathOf({0});
  EXPECT_EQ(PlaceOf(book_.AddRecord(&before_all, "")), (Place{0, 16384}));
  EXPECT_EQ(book_.ReadRecord(PathOf({0, 16384})), "");
}

TEST_F(Records, WhatIsMissingIsRefusedAndNothingChanges) {
  const RecordPath record = book_.AddRecord(nullptr, "text");
  const RecordPath none = PathOf({7});
  const ParentCallback ignore = [](const RecordPath*, uint32_t, void*) -> int16_t { return 0; };
  // The requests are sent while the table is built, in the order of its rows, and the loop below
  // only compares. Each expected text has its own source number, so it also tells which check
  // refused.
  const std::pair<std::string, std::string> cases[] = {
      {Failure(book_, FE_OPEN_RECORD, OpenRecordBlock{.path = &none}), "-6 34.226"},
      {Failure(book_, FE_DESTROY_RECORD, DestroyRecordBlock{.path = &none}), "-121 18.618"},
      {Failure(book_, FE_GET_RECORD_LEVEL, RecordLevelBlock{.path = &none}), "-121 18.708"},
      {Failure(book_, FE_MARK_RECORD_RECONCILED, RecordPathBlock{.path = &none}), "-121 18.729"},
      {Failure(book_, FE_SET_RECORD_LEVEL, RecordLevelBlock{.path = &none}), "-121 18.760"},
      {Failure(book_, FE_LOCK_RECORD, RecordPathBlock{.path = &none}), "-121 18.799"},
      {Failure(book_, FE_GET_RECORD_VERSION, GetRecordVersionBlock{.path = &none}), "-121 18.816"},
      {Failure(book_, FE_ENUM_RECORD_PARENTS,
               EnumRecordParentsBlock{.path = &none, .callback = ignore}),
       "-121 18.860"},
      {Failure(book_, FE_GET_RECORD_ID, GetRecordIdBlock{.path = &none}), "-121 18.934"},
      {Failure(book_, FE_FIND_RECORD_BY_ID, FindRecordByIdBlock{.record_id = 99}), "-121 18.998"},
      {Failure(book_, FE_CREATE_RECORD, CreateRecordBlock{.level_id = 99}), "-121 18.110"},
      {Failure(book_, FE_SET_RECORD_LEVEL, RecordLevelBlock{.path = &record, .level_id = 99}),
       "-121 18.577"},
      {Failure(book_, FE_ADD_RECORD_TO_GROUP, GroupRecordBlock{.item_id = 99, .path = &record}),
       "-121 18.190"},
      {Failure(book_, FE_DESTROY_GROUP, ItemIdBlock{.item_id = 99}), "-121 18.260"},
  };
  for (const auto& [failure, expected] : cases) EXPECT_EQ(failure, expected);

  // Neither can serve as a position: one path claims 65 parts, and after 0xFFFFFFFF no higher
  // 32-bit number is left.
  for (const RecordPath& after : {RecordPath{.count = 65}, PathOf({0xFFFFFFFF})}) {
    EXPECT_EQ(Attempt(book_, FE_CREATE_RECORD, CreateRecordBlock{.after = &after}), -1);
  }
  // The record exists but was never marked, and that is refused as well.
  EXPECT_EQ(Attempt(book_, FE_MARK_RECORD_RECONCILED, RecordPathBlock{.path = &record}), -1);
  book_.Commit();
  // The commit goes through and the first record is still the only one, so none of the refused
  // creations left anything behind.
  EXPECT_EQ(Find(book_, {{QN_ALL}}), Places{{1}});
}

// A number is answered from memory or from the file, wherever the record stands, and only while it
// stands.
TEST_F(Records, KeepTheirIdNumbersUntilTheyAreDestroyed) {
  const auto id_of = [&](const RecordPath& path) {
    return Send(book_, FE_GET_RECORD_ID, GetRecordIdBlock{.path = &path}).record_id;
  };
  const RecordPath kept = book_.AddRecord(nullptr, "kept");
  const RecordPath gone = book_.AddRecord(&kept, "gone");
  const uint32_t kept_id = id_of(kept);
  EXPECT_NE(id_of(gone), kept_id);
  book_.Commit();
  // After the commit the same number must come back, and again after the rewrite, which makes the
  // record a pending change once more.
  EXPECT_EQ(id_of(kept), kept_id);

  book_.RewriteRecord(kept, "changed");
  const RecordPath fresh = book_.AddRecord(&kept, "fresh");
  EXPECT_EQ(id_of(kept), kept_id);
  // One was committed and the other exists only in the open transaction. Both must lose their
  // numbers at once, before the next commit.
  for (const RecordPath& path : {gone, fresh}) {
    Send(book_, FE_DESTROY_RECORD, DestroyRecordBlock{.path = &path});
    EXPECT_EQ(Failure(book_, FE_GET_RECORD_ID, GetRecordIdBlock{.path = &path}), "-121 18.934");
  }
  book_.Commit();
  EXPECT_EQ(id_of(kept), kept_id);
}

TEST_F(Records, TheVersionMovesWithEachCommitOfTheRecord) {
  const RecordPath changed = book_.AddRecord(nullptr, "one");
  const RecordPath kept = book_.AddRecord(&changed, "two");
  book_.Commit();
  const uint32_t version = Version(changed);

  book_.RewriteRecord(changed, "three");
  // A pending rewrite does not count yet. The version goes up by one with the commit, and only for
  // the record that changed.
  EXPECT_EQ(Version(changed), version);
  book_.Commit();
  EXPECT_EQ(Version(changed), version + 1);
  EXPECT_EQ(Version(kept), version);
}

TEST_F(Records, WritersMayOverlapEachOtherAndACommit) {
  const RecordPath one = book_.AddRecord(nullptr, "old");
  const RecordPath two = book_.AddRecord(&one, "old");
  EngineHandle* first = Open(one, OpenMode::WRITE);
  EngineHandle* second = Open(two, OpenMode::WRITE);
  Write(first, "fir");
  Write(second, "second");
  // The commit falls between two writes to `first`. It must neither end the handle nor store the
  // half text "fir", so the record still reads "old".
  book_.Commit();
  Write(first, "st");
  EXPECT_EQ(book_.ReadRecord(one), "old");
  // A handle opened for writing cannot be read from.
  EXPECT_EQ(Attempt(first, FE_READ_RECORD, ReadBlock{}), -1);

  EXPECT_EQ(Close(first), FE_OK);
  // `second` stays open through this commit too, and its text, written before the first one, must
  // still arrive when it closes.
  book_.Commit();
  EXPECT_EQ(Close(second), FE_OK);
  EXPECT_EQ(book_.ReadRecord(one), "first");
  EXPECT_EQ(book_.ReadRecord(two), "second");
}

TEST_F(Records, AWriterWhoseRecordHasGoneWritesNoOther) {
  const RecordPath path = book_.AddRecord(nullptr, "doomed");
  EngineHandle* writer = Open(path, OpenMode::WRITE);
  Write(writer, "late");
  book_.Rollback();
  // The rollback took the uncommitted record, and the new one gets the same path. A writer that
  // knew its record by path alone would now overwrite the successor, so closing it must fail.
  ASSERT_EQ(book_.AddRecord(nullptr, "successor"), path);
  EXPECT_EQ(Close(writer), -1);
  EXPECT_EQ(book_.ReadRecord(path), "successor");
}

TEST_F(Records, AReaderKeepsTheTextThatItOpened) {
  std::string text;
  // The squares of 0 to 3999 with their spaces make 31374 bytes, which fits the 16-bit count of
  // the read below.
  for (int i = 0; i < 4000; ++i) text += std::to_string(i * i) + ' ';
  EngineHandle* reader = Open(book_.AddRecord(nullptr, text), OpenMode::READ);
  // The record goes while its reader is open, and a text of the same length with other bytes is
  // stored, so a reader that took its text from reused space would show it.
  book_.Rollback();
  book_.AddRecord(nullptr, std::string(text.rbegin(), text.rend()));

  // One byte longer than the text, so that a read that returns too much shows in the count.
  std::string read(text.size() + 1, '\0');
  const ReadBlock all{.buffer = read.data(), .count = uint16_t(read.size())};
  read.resize(Send(reader, FE_READ_RECORD_ALIAS, all).count);
  EXPECT_EQ(read, text);
  EXPECT_EQ(Attempt(reader, FE_WRITE_RECORD, WriteBlock{.data = "x", .count = 1}), -1);
  // Unlike a writer, a reader closes without error although its record has gone.
  EXPECT_EQ(Close(reader), FE_OK);
}

TEST_F(Records, GroupsTakeAnyPathAndReportUntilTold) {
  const RecordPath record = book_.AddRecord(nullptr, "text");
  const RecordPath none = PathOf({7});
  const uint32_t group = AddItem(book_, "Marked", ITEM_GROUP);
  // A path without a record can join a group, and the set lists it like the others.
  for (const RecordPath* path : {&record, &none}) {
    Send(book_, FE_ADD_RECORD_TO_GROUP, GroupRecordBlock{.item_id = group, .path = path});
  }
  const RecordSet members(book_, {{QN_FIELD, group}});
  EXPECT_EQ(members.Records(), (Places{{1}, {7}}));

  // A result other than 0 from the callback becomes the result of the request. Index 0 is the
  // record and gives 5, index 1 is {7}, where no record stands, and index 2 is past the end, so
  // both give -1.
  const GroupCallback five = [](const char*, uint32_t, void*) -> int16_t { return 5; };
  for (const auto& [index, result] : {std::pair{0u, 5}, {1u, -1}, {2u, -1}}) {
    EnumRecordGroupsBlock block{.index = index, .callback = five};
    EXPECT_EQ(Attempt(members, FE_ENUM_RECORD_GROUPS, block), result);
  }
}

}  // namespace
}  // namespace kestrune::test
