/*
 * Follows one shadow file through changes on both sides, a move of its master and a
 * reconciliation. The fixture's infobase_ stands for whichever file is open, master or shadow, and
 * Append, Rewrite and Search work on that one. Each stage therefore commits and closes before the
 * next file is opened.
 */
#include <filesystem>

#include "tests/client/support/client_test.h"

namespace kestrune::test {
namespace {

using testing::ElementsAre;

class Shadows : public ClientTest {
 protected:
  void Rewrite(const RecordId& id, std::string_view text) {
    auto* record = Get<RecordHandle*>(Kbx_OpenRecord, infobase_, &id);
    Must(Kbx_WriteRecord(record, CONTENT_TEXT, Value(text.data()), text.size()));
    Must(Kbx_CloseRecord(record));
  }

  void CommitAndClose() {
    Must(Kbx_Commit(infobase_));
    Kbx_CloseVirezudu(infobase_);
  }

  // Gives the status back rather than insisting on success, since one open is expected to fail.
  KbxStatus Open(const std::string& path) {
    return Kbx_OpenVirezudu(session_, path.c_str(), &infobase_);
  }

  const std::string shadow_path_ = folder_.Path("notes.sdw");
};

TEST_F(Shadows, FindTheirMovedMasterAndTakeInItsChanges) {
  const RecordId record = Append("the quick fox");
  CommitAndClose();
  Must(Kbx_ShadowVirezudu(session_, path_.c_str(), shadow_path_.c_str(), &infobase_));
  Rewrite(record, "the fox jumps");
  Append("from the shadow");
  CommitAndClose();

  const std::string moved_path = folder_.Path("moved.kbx");
  std::filesystem::rename(path_, moved_path);
  EXPECT_NE(Open(shadow_path_), STATUS_OK);
  // The shadow could not be opened after the move, yet it can be below. Opening the master at its
  // new place is the only step between that makes it findable.
  Must(Open(moved_path));
  Rewrite(record, "the quick brown fox");
  // The record appended in the shadow does not exist in the master, so the list goes back to the
  // one record they share before Append is called again.
  appended_ = {record};
  Append("from the master");
  CommitAndClose();
  const std::string masters_bytes = ReadFile(moved_path);

  Must(Open(shadow_path_));
  EXPECT_TRUE(Get<int>(Kbx_IsReconcileNeeded, infobase_));
  std::vector<int> progress;
  const ReconcileProgressCallback note = [](void* list, uint16_t percent) {
    static_cast<std::vector<int>*>(list)->push_back(percent);
  };
  Must(Kbx_ReconcileShadow(infobase_, 1, 0, note, &progress));
  // The percentages are compared exactly and are not in rising order: 47 is followed by 40. A step
  // added to or taken from the reconciliation changes this list.
  EXPECT_THAT(progress,
              ElementsAre(5, 9, 13, 16, 20, 33, 37, 45, 47, 40, 45, 50, 55, 65, 70, 73, 95, 100));
  EXPECT_FALSE(Get<int>(Kbx_IsReconcileNeeded, infobase_));
  // Both sides began with "the quick fox". The master added "brown" and the shadow added "jumps"
  // but dropped "quick". The merged text keeps all of these words, including the dropped one.
  EXPECT_THAT(TextsOf(AllRecords()),
              ElementsAre("the quick brown fox jumps", "from the master", "from the shadow"));
  Kbx_CloseVirezudu(infobase_);
  // Reconciling writes to the shadow only, so the master's file must be the same byte for byte.
  EXPECT_TRUE(ReadFile(moved_path) == masters_bytes);

  // Nothing was committed between reconciling and closing, so finding the merged text here shows
  // that the reconciliation was stored by itself.
  Must(Open(shadow_path_));
  EXPECT_FALSE(Get<int>(Kbx_IsReconcileNeeded, infobase_));
  EXPECT_EQ(Kbx_GetRecordCount(Search("from")), 2u);
  EXPECT_EQ(Kbx_GetRecordCount(Search("\"brown fox jumps\"")), 1u);
  EXPECT_EQ(Kbx_GetRecordCount(Search("[Field Master Additions:brown]")), 1u);
  EXPECT_EQ(Kbx_GetRecordCount(Search("[Field Local Additions:brown]")), 0u);

  const auto deletions = Get<ItemId>(Kbx_GetFieldID, infobase_, "Local Deletions");
  auto format = Sized<CharFormat>();
  Must(Kbx_ReadField(infobase_, &deletions, &format, nullptr));
  // The unary plus hands the macro a value instead of a reference into the record.
  EXPECT_EQ(+format.mask, 0x0418u);
  EXPECT_EQ(+format.colour1, 0xFFFF0000);

  Rewrite(record, "reviewed");
  EXPECT_EQ(TextOf(record), "reviewed");
}

}  // namespace
}  // namespace kestrune::test
