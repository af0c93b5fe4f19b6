// Where the older formats differ. That they behave alike otherwise is the model test's to show.
#include "tests/engine/manager/support/older_formats.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/manager/content/content_sink.h"
#include "engine/manager/model/record_entries.h"
#include "engine/storage/files/paged_file.h"
#include "tests/engine/manager/support/requests.h"

namespace kestrune::test {

using namespace protocol;
namespace {

class OlderFormats : public testing::TestWithParam<OlderFormat> {
 protected:
  bool IsOldest() const { return GetParam().number == 10; }

  void Retitle(const char* title) {
    Send(book_, FE_SET_TITLE, SetTitleBlock{.title = title});
    book_.Commit();
  }

  // Opening it is what tells the lookup database.
  void Reopen(const std::string& name = "book.kbx") {
    book_.Close();
    book_ = engine_.Open(name);
  }

  void MoveMaster() {
    book_.Close();
    std::filesystem::rename(engine_.Path("book.kbx"), engine_.Path("moved.kbx"));
    Reopen("moved.kbx");
  }

  TestEngine engine_;
  Infobase book_ = CreateOlder(engine_, "book.kbx", GetParam());
};

TEST_P(OlderFormats, HaveTheirOwnVersionAndTheTitleInTheirId) {
  Retitle("ab");
  uint16_t version = 0;
  Send(book_, FE_GET_FORMAT_VERSION, FormatVersionBlock{.version = &version});
  EXPECT_EQ(version, IsOldest() ? 768 : 779);  // Format 14 is read as 15.

  VirezuduId id;
  Send(book_, FE_GET_VIREZUDU_ID, VirezuduIdBlock{.id = &id});
  EXPECT_EQ(id, (VirezuduId{{7, 12345, 'a' * 16 + 'b', uint32_t{version} << 16 | 0x6103}}));
}

TEST_P(OlderFormats, FindAnIdByScanningTheRecords) {
  RecordPath path;
  for (int i = 0; i < 3; ++i) path = book_.AddRecord(&path, "text");
  book_.Commit();
  const RecordPath second = PathOf({2});
  Send(book_, FE_DESTROY_RECORD, DestroyRecordBlock{.path = &second});

  const auto find = [&](uint32_t id) {
    path = {};
    return Failure(book_, FE_FIND_RECORD_BY_ID, FindRecordByIdBlock{{}, &path, id});
  };
  EXPECT_EQ(find(2), "-121 18.1026");
  EXPECT_EQ(find(3), IsOldest() ? "-121 18.1026" : "0");
  EXPECT_EQ(PlaceOf(path), IsOldest() ? Place{} : Place{3});

  book_.Close();
  engine::PagedFile file;
  file.Open(engine_.Path("book.kbx"), 0, {.tag = FILE_KIND});
  const engine::IdValueTable roots = file.ReadChangeCounters().Roots();
  EXPECT_TRUE(roots.Get(engine::RecordEntry::TYPE_ID).value_or(0));
  EXPECT_FALSE(roots.Get(engine::RecordIdEntry::TYPE_ID).value_or(0));
}

TEST_P(OlderFormats, TakeAnyIndexOptionForASeparateItem) {
  const AddFieldBlock field{{}, "Aside", ITEM_FIELD, VALUE_TEXT, engine::INDEX_NO_WORDS};
  const uint32_t aside = Send(book_, FE_ADD_FIELD, field).item_id;
  book_.AddRecord(nullptr, "red " + InItem(aside, "old") + " fox");
  book_.Commit();
  Reopen();

  const uint32_t text = WholeTextItem(book_);
  EXPECT_EQ(Terms(book_, aside), std::vector<std::string>{"old"});
  EXPECT_EQ(Terms(book_, text), (std::vector<std::string>{"fox", "red"}));
  const Query phrase = {{QN_WORD, text, "red"},
                        {QN_WORD, text, "fox"},
                        {QN_AND},
                        {QN_PHRASE, 3 << PHRASE_COUNT_SHIFT}};
  EXPECT_EQ(Find(book_, phrase), Places{{1}});
}

TEST_P(OlderFormats, CheckPasswordsInTheirOwnScramble) {
  Send(book_, FE_SET_PASSWORD, PasswordBlock{.user_name = "Owner", .password = "Secret"});
  book_.Commit();
  const Infobase again = engine_.Open("book.kbx", "Owner", "SECRET");
  EXPECT_EQ(Failure(again, FE_LOG_IN, PasswordBlock{.user_name = "Owner", .password = "other"}),
            IsOldest() ? "-128 19.709" : "-128 19.725");
}

TEST_P(OlderFormats, AShadowFindsAMasterThatHasAnotherTitleAndPlace) {
  const RecordPath path = book_.AddRecord(nullptr, "master's");
  Retitle("First");
  OlderFormat own = GetParam();
  own.identity = {8, 1};
  WriteOlderHeader(engine_.Path("old.kbx"), own, engine::FileKind::SHADOW);
  for (const char* name : {"old.kbx", "new.kbx"}) {
    const Infobase shadow = engine_.CreateShadow(name, "book.kbx");
    shadow.AddRecord(&path, name);
    shadow.Commit();
  }

  book_.AddRecord(nullptr, "later");
  Retitle("Second");
  MoveMaster();
  for (const char* name : {"old.kbx", "new.kbx"}) {
    const Infobase shadow = engine_.Open(name);
    EXPECT_EQ(shadow.OpenStatus(), FE_STATUS_RECONCILE_NEEDED);
    EXPECT_EQ(shadow.ReadRecord(path), "master's");
    EXPECT_EQ(shadow.ReadRecord(PathOf({2})), name);
  }

  engine::PagedFile file;
  file.Open(engine_.Path("old.kbx"), 0, {.tag = FILE_KIND});
  EXPECT_EQ(file.ReadTitleBlock().SecondText(), "Second");
}

INSTANTIATE_TEST_SUITE_P(, OlderFormats, testing::ValuesIn(OLDER_FORMATS),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace kestrune::test
