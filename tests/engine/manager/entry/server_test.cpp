// Opening and creating, and the requests about an infobase as a whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/engine/manager/support/engine_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/faulty_files.h"

namespace kestrune::test {

using namespace protocol;
namespace {

namespace fs = std::filesystem;

// Only the title pointer is set, and the engine writes the text into the local buffer behind it.
std::string TitleOf(const Infobase& book) {
  char title[NAME_SIZE];
  VirezuduInfo info{.title = title};
  Send(book, FE_GET_VIREZUDU_INFO, VirezuduInfoBlock{.info = &info});
  return title;
}

// Looks in class 1 only. Every status other than FE_OK counts as absent, so an unrelated error
// also reads as false.
bool HasResource(const Infobase& book, const char* name) {
  return Attempt(book, FE_GET_RESOURCE_ID, GetResourceIdBlock{.name = name, .resource_class = 1}) ==
         FE_OK;
}

class Server : public testing::Test {
 protected:
  // Lets the caller alter the block before the request, and returns the status. The results come
  // back in the same block, so after a success it is turned into an Infobase and closed, which
  // leaves no connection open for later attempts.
  template <typename Change>
  int16_t TryOpen(MethodCode code, const std::string& name, Change change) {
    const std::string path = engine_.Path(name);
    // Every method except a plain open may create the file, and the block is prepared accordingly.
    OpenVirezuduBlock block = TestEngine::OpenBlock(path, code != FE_OPEN_VIREZUDU);
    change(block);
    const int16_t result = Attempt(engine_.Session(), code, block);
    if (result == FE_OK) Infobase(block).Close();
    return result;
  }
  int16_t TryOpen(MethodCode code, const std::string& name) {
    return TryOpen(code, name, [](auto&) {});
  }

  int16_t TryShadow(const std::string& name, const std::string& master_name) {
    const std::string master = engine_.Path(master_name);
    // The block keeps only a pointer to the master's path, which stays valid because the string
    // outlives the call.
    return TryOpen(FE_SHADOW_VIREZUDU, name, [&](auto& block) {
      block.shadow = 1;
      block.master_path = master.c_str();
    });
  }

  TestEngine engine_;
  Infobase book_ = engine_.Create("book.kbx");
};

TEST_F(Server, CreatingNeverWipesAFileAndAFailureLeavesNone) {
  book_.AddResource("Kept", 1, "data");
  book_.Commit();
  // Creating over an existing infobase opens it with its contents, but a different file kind is
  // refused.
  EXPECT_TRUE(HasResource(engine_.Create("book.kbx"), "Kept"));
  EXPECT_EQ(TryOpen(FE_CREATE_VIREZUDU, "book.kbx", [](auto& block) { block.file_kind = "Other"; }),
            -8);

  // A file that is no infobase must be refused and keep every byte.
  const std::string letter(20000, 'x');
  WriteFile(engine_.Path("letter.txt"), letter);
  EXPECT_NE(TryOpen(FE_CREATE_VIREZUDU, "letter.txt"), FE_OK);
  EXPECT_EQ(ReadFile(engine_.Path("letter.txt")), letter);

  EXPECT_EQ(
      TryOpen(FE_CREATE_VIREZUDU, "new.kbx", [](auto& block) { block.language_code = "ZZZ"; }),
      -140);
  EXPECT_EQ(TryOpen(FE_CREATE_VIREZUDU, "new.kbx",
                    [](auto& block) { block.file_kind = "A tag of twenty bytes"; }),
            FE_ERROR_INTERNAL);
  // Both attempts above failed, one for its language and one for a tag of 21 characters. Had
  // either left a file, the error would be a different one.
  EXPECT_EQ(TryOpen(FE_OPEN_VIREZUDU, "new.kbx"), FE_ERROR_NO_FILE);
}

TEST_F(Server, OnlyTheOutermostCommitReachesTheFile) {
  book_.AddResource("Outer", 1, "");
  Send(book_, FE_SET_TITLE, SetTitleBlock{.title = "First"});
  // The depth is 2 because a new infobase already has its outermost transaction open.
  EXPECT_EQ(book_.Begin(), 2);
  book_.AddResource("Dropped", 1, "");
  Send(book_, FE_SET_TITLE, SetTitleBlock{.title = "Dropped"});
  EXPECT_EQ(book_.Rollback(), 1);
  book_.Begin();
  book_.AddResource("Inner", 1, "");
  // Ends only the inner transaction, so the depth is 1 again and the file is still unchanged.
  EXPECT_EQ(book_.Commit(), 1);
  EXPECT_EQ(TitleOf(book_), "First");

  const Infobase other = engine_.Open("book.kbx");
  EXPECT_FALSE(HasResource(other, "Inner"));
  EXPECT_EQ(TitleOf(other), "");
  // The uncommitted title belongs to the first connection, which keeps others from setting it
  // until the commit.
  EXPECT_EQ(Attempt(other, FE_SET_TITLE, SetTitleBlock{.title = "Mine"}), FE_ERROR_CLAIMED);

  // The outermost commit also returns 1, since the next transaction starts at once.
  EXPECT_EQ(book_.Commit(), 1);
  // The other connection keeps its earlier view until it refreshes.
  Send(other, FE_REFRESH_VIREZUDU);
  EXPECT_TRUE(HasResource(other, "Outer"));
  EXPECT_TRUE(HasResource(other, "Inner"));
  EXPECT_FALSE(HasResource(other, "Dropped"));
  EXPECT_EQ(TitleOf(other), "First");
  EXPECT_EQ(Attempt(other, FE_SET_TITLE, SetTitleBlock{.title = "Mine"}), FE_OK);
}

TEST_F(Server, WriteAccessComesBackInsideANestedTransaction) {
  // Ends the transaction that created the infobase. The first write after it happens at depth 3,
  // and the access gained there has to last until the outermost commit.
  book_.Commit();
  book_.Begin();
  book_.Begin();
  book_.AddResource("Deep", 1, "data");
  // From depth 3 the commits lead to 2 and to 1; the third is the outermost and leaves a new
  // transaction at depth 1.
  for (const int depth : {2, 1, 1}) EXPECT_EQ(book_.Commit(), depth);
  EXPECT_TRUE(HasResource(engine_.Open("book.kbx"), "Deep"));
}

TEST_F(Server, ACommitThatFailsCanBeTriedAgain) {
  // Each round lets a later file operation of the commit fail once. The loop ends when the commit
  // finishes before reaching the chosen operation, and by then every earlier one has failed in
  // turn.
  for (int at = 0;; ++at) {
    const std::string name = "Resource " + std::to_string(at);
    const uint32_t id = book_.AddResource(name.c_str(), 1, name);
    bool struck;
    int16_t result;
    {
      // The faults last only for this block, so the second commit and the check run without them.
      const FaultyFiles faults(Fault::FAIL_ONCE, at);
      result = Attempt(book_, FE_COMMIT, TransactionBlock{});
      struck = faults.Struck();
    }
    if (result != FE_OK) book_.Commit();
    // Reads through a new connection, so that the data must come from the file and not from this
    // connection's changes.
    ASSERT_EQ(engine_.Open("book.kbx").ReadResource(id), name);
    if (!struck) break;
  }
}

TEST_F(Server, KeepsCountersAndTheApplicationBlock) {
  book_.Commit();  // So that each of these has to gain write access.
  const auto next = [&](uint16_t n) {
    return Send(book_, FE_NEXT_COUNTER_VALUE, CounterBlock{.counter = n}).value;
  };
  EXPECT_EQ(next(0), 1u);
  // The value that is set is the next one handed out, not the last one used.
  Send(book_, FE_SET_COUNTER_VALUE, CounterBlock{.counter = 4, .value = 70});
  EXPECT_EQ(next(4), 70u);
  // A request for counter 255 shows in counter 0. That stands at 2 by now, so advancing to 1 is
  // refused; the attempt still uses up a value, and the next is 3.
  EXPECT_EQ(Attempt(book_, FE_ADVANCE_COUNTER, CounterBlock{.counter = 255, .value = 1}),
            FE_ERROR_EXISTS);
  EXPECT_EQ(next(0), 3u);
  // Advancing to a higher value succeeds, and 500 is handed out next.
  Send(book_, FE_ADVANCE_COUNTER, CounterBlock{.counter = 255, .value = 500});
  EXPECT_EQ(next(0), 500u);

  book_.Commit();
  std::vector<uint8_t> written(APP_BLOCK_SIZE, 0x5A), read(APP_BLOCK_SIZE);
  // No commit comes between the write and the read, so the block reaches the other connection
  // outside the transaction.
  Send(book_, FE_WRITE_APP_BLOCK, AppDataBlock{.data = written.data()});
  Send(engine_.Open("book.kbx"), FE_READ_APP_BLOCK, AppDataBlock{.data = read.data()});
  EXPECT_EQ(read, written);
}

TEST_F(Server, DescribesTheInfobaseAndItsLocale) {
  char location[PATH_SIZE], owner[ACCOUNT_NAME_SIZE], level[ACCOUNT_NAME_SIZE], months[12][20];
  uint8_t case_map[256];
  // Six bytes for each of 256 characters. The fill pattern shows which of them the engine leaves
  // alone.
  std::vector<uint8_t> classes(1536, 0xEE);
  LocaleInfo locale{.case_map = case_map,
                    .long_month_names = months[0],
                    .character_classes = classes.data(),
                    .owner_name = owner,
                    .first_level_name = level};
  VirezuduInfo info{.location = location, .locale = &locale};
  Send(book_, FE_GET_VIREZUDU_INFO, VirezuduInfoBlock{.info = &info});
  EXPECT_EQ(location, engine_.Path("book.kbx"));
  EXPECT_EQ(info.sharing_mode, 3);
  EXPECT_EQ(info.code_page, 10);
  EXPECT_STREQ(owner, "Owner");
  EXPECT_STREQ(level, "Normal Level");
  EXPECT_STREQ(months[11], "december");
  EXPECT_EQ(case_map[uint8_t{'Q'}], 'q');
  // The last of the six bytes for a character is not written.
  EXPECT_EQ(classes[6 * 'a' + 5], 0xEE);

  VirezuduId id;
  Send(book_, FE_GET_VIREZUDU_ID, VirezuduIdBlock{.id = &id});
  EXPECT_EQ(id, (VirezuduId{{info.identity[0], info.identity[1], 0, 818 << 16}}));

  // The title is cut to 127 characters without an error.
  Send(book_, FE_SET_TITLE, SetTitleBlock{.title = std::string(200, 't').c_str()});
  EXPECT_EQ(TitleOf(book_), std::string(127, 't'));
}

TEST_F(Server, AShadowChangesItsOwnFileAndNoticesWhenItsMasterMovesOn) {
  const uint32_t inherited = book_.AddResource("Inherited", 1, "master");
  const uint32_t hidden = book_.AddResource("Hidden", 1, "master");
  book_.Commit();

  Infobase shadow = engine_.CreateShadow("book.sdw", "book.kbx");
  // The first ID made in a shadow is 0x10000000.
  EXPECT_EQ(shadow.AddResource("Own", 1, "shadow"), 0x0FFFFFFFu + 1);
  Send(shadow, FE_RENAME_RESOURCE,
       RenameResourceBlock{
           .old_name = "Inherited", .old_class = 1, .new_name = "Renamed", .new_class = 1});
  Send(shadow, FE_DESTROY_RESOURCE, ResourceIdBlock{.resource_id = hidden});
  shadow.Commit();

  // Opening the shadow again shows that the changes came from its file. The renamed resource keeps
  // its ID, and its data is still the master's.
  shadow = engine_.Open("book.sdw");
  EXPECT_EQ(shadow.OpenStatus(), 0);
  EXPECT_EQ(shadow.ReadResource(inherited), "master");
  for (const char* name : {"Own", "Renamed"})
    EXPECT_TRUE(HasResource(shadow, name) && !HasResource(book_, name)) << name;
  for (const char* name : {"Inherited", "Hidden"})
    EXPECT_TRUE(!HasResource(shadow, name) && HasResource(book_, name)) << name;

  // A commit to the master after the shadow was made is what changes the status from 0.
  book_.AddResource("Later", 1, "");
  book_.Commit();
  EXPECT_EQ(engine_.Open("book.sdw").OpenStatus(), FE_STATUS_RECONCILE_NEEDED);
}

TEST_F(Server, AShadowFindsAMovedMasterOnceThatWasOpenedButNoOlderCopy) {
  // The copy is taken before the next commit, so it is the same infobase in an earlier state.
  fs::copy(engine_.Path("book.kbx"), engine_.Path("older.kbx"));
  book_.AddResource("Newer", 1, "");
  book_.Commit();
  const std::string path = engine_.Path("book.sdw");
  OpenVirezuduBlock by_handle = TestEngine::OpenBlock(path, true);
  by_handle.shadow = 1;
  // The request goes to the open master itself, so the block needs no master path.
  Infobase shadow(Send(book_, FE_SHADOW_VIREZUDU, by_handle));
  book_.Close();
  // The shadow can still read its master after the handle it was made from is closed.
  EXPECT_TRUE(HasResource(shadow, "Newer"));
  shadow.Close();

  fs::rename(engine_.Path("book.kbx"), engine_.Path("moved.kbx"));
  EXPECT_EQ(TryOpen(FE_OPEN_VIREZUDU, "book.sdw"), FE_ERROR_NO_MASTER);
  // Opening a file once makes its place known. The older copy is now found as a candidate but
  // refused, since it lacks the commit on which the shadow is based.
  engine_.Open("older.kbx");
  EXPECT_EQ(TryOpen(FE_OPEN_VIREZUDU, "book.sdw"), FE_ERROR_OLD_MASTER);
  engine_.Open("moved.kbx");
  EXPECT_EQ(TryOpen(FE_OPEN_VIREZUDU, "book.sdw"), FE_OK);
}

TEST_F(Server, RefusesAShadowOverAnInfobaseOrWithoutTheShadowAccount) {
  engine_.Create("other.kbx");
  // The path is spelled differently but leads to the master itself. The next case is another
  // infobase, which must not be overwritten either.
  EXPECT_EQ(TryShadow("./book.kbx", "book.kbx"), -101);
  EXPECT_EQ(TryShadow("other.kbx", "book.kbx"), -8);

  Send(book_, FE_REMOVE_ACCOUNT, RemoveAccountBlock{.name = "Shadow"});
  book_.Commit();
  EXPECT_EQ(TryShadow("book.sdw", "book.kbx"), FE_ERROR_ACCESS_DENIED);
  // The refusal must come without leaving a new file behind.
  EXPECT_FALSE(fs::exists(engine_.Path("book.sdw")));
}

TEST(ReadOnlyStorage, IsServedWithoutALookupDatabase) {
  const TempFolder folder;
  const std::string path = folder.Path("book.kbx");
  RecordPath record;
  {
    // The engine and its connection end with this block, before the permissions change.
    const TestEngine engine;
    const Infobase book = engine.Create(path);
    record = book.AddRecord(nullptr, "Readable");
    book.Commit();
  }
  fs::permissions(path, fs::perms(0444));
  // Without write permission on the folder, no file can be created beside the infobase.
  fs::permissions(folder.Path(), fs::perms(0555));
  // The user and the environment change for a whole process, so this part runs in one of its own.
  ChildProcess reader([&](Peer&) {
    constexpr uid_t NOBODY = 65534;  // Root may write anywhere.
    ASSERT_TRUE(geteuid() != 0 || seteuid(NOBODY) == 0);
    // The home lies inside the folder that cannot be written, so it cannot be created. It is set
    // before the engine is made.
    setenv("KESTRUNE_HOME", folder.Path("home").c_str(), 1);
    const TestEngine engine;
    const Infobase book = engine.Open(path, "Guest");
    EXPECT_EQ(book.ReadRecord(record), "Readable");
    EXPECT_EQ(Attempt(book, FE_ADD_LEVEL, AddLevelBlock{.name = "New"}), FE_ERROR_NO_WRITE_ACCESS);
    // With nothing changed, a commit succeeds even though writing is impossible.
    EXPECT_EQ(book.Commit(), 1);
    EXPECT_EQ(Attempt(engine.Session(), FE_LOOKUP_UIL_BY_TITLE, LookupByTitleBlock{.title = ""}),
              FE_ERROR_NOT_FOUND);
  });
  EXPECT_EQ(reader.Wait(), 0);
  // Entries can be removed from the folder only once it is writable again.
  fs::permissions(folder.Path(), fs::perms::owner_all);
}

}  // namespace
}  // namespace kestrune::test
