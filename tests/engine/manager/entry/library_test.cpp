// The engine as callers meet it: libkbxsrv.so, loaded at run time.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

#include "platform/system/module.h"
#include "tests/engine/manager/support/requests.h"
#include "tests/support/child_process.h"

namespace kestrune::test {

using namespace protocol;
namespace {

struct LoadedLibrary {
  platform::Module module = platform::Module::Load("kbxsrv.dll").value();
  EntryFunction entry = module.Function<int16_t(MethodBlock*)>("feMethod");
};

constexpr uint16_t VALUE_TYPES[] = {VALUE_TEXT, VALUE_INTEGER, VALUE_NUMBER, VALUE_DATE,
                                    VALUE_TIME};
constexpr size_t RECORDS_PER_CHAPTER = 10;

std::string FieldName(uint16_t type) { return "Field " + std::to_string(type); }

// Prose of every length, and now and then noise of any bytes.
std::vector<std::string> SampleRecords() {
  const char* words[] = {"The ", "quick ", "brown ", "FOX, ", "and ", "1984 ", "caf\xE9. ", "of "};
  std::mt19937 random(3);
  std::vector<std::string> records(300);
  for (size_t i = 1; i < records.size(); ++i) {
    for (size_t n = random() % (i % 50 == 1 ? 9000 : 60) + 1; n > 0; --n) {
      records[i] +=
          i % 7 == 3 ? std::string(1, char(random())) : words[random() % std::size(words)];
    }
  }
  return records;
}

void WriteSample(const Infobase& book) {
  const uint32_t chapter = AddLevel(book, "Chapter");
  for (const uint16_t type : VALUE_TYPES) AddItem(book, FieldName(type), ITEM_FIELD, type);
  const uint32_t group = AddItem(book, "Chosen", ITEM_GROUP);
  Send(book, FE_ADD_ACCOUNT, AccountRightsBlock{.name = "Ann", .rights = 5});
  Send(book, FE_SET_PASSWORD, PasswordBlock{.user_name = "Ann", .password = "secret"});
  book.AddResource("Cover", 17, std::string(9000, 'c'), true);

  RecordPath path;
  size_t index = 0;
  for (const std::string& content : SampleRecords()) {
    path = book.AddRecord(&path, content, index % RECORDS_PER_CHAPTER == 0 ? chapter : 0);
    if (index++ % 2)
      Send(book, FE_ADD_RECORD_TO_GROUP, GroupRecordBlock{.item_id = group, .path = &path});
  }
  book.Commit();
}

void ExpectSample(const Infobase& book) {
  const std::vector<std::string> records = SampleRecords();
  const uint32_t chapter = Send(book, FE_GET_LEVEL_ID, GetLevelIdBlock{.name = "chapter"}).level_id;
  for (uint32_t i = 0; i < records.size(); ++i) {
    RecordPath path;
    Send(book, FE_FIND_RECORD_BY_ID, FindRecordByIdBlock{.path = &path, .record_id = i + 1});
    ASSERT_EQ(book.ReadRecord(path), records[i]) << "record " << i;
    EXPECT_EQ(Send(book, FE_GET_RECORD_LEVEL, RecordLevelBlock{.path = &path}).level_id,
              i % RECORDS_PER_CHAPTER == 0 ? chapter : 0);
  }
  for (const uint16_t type : VALUE_TYPES) {
    const uint32_t id = Send(book, FE_GET_FIELD_ID,
                             GetFieldIdBlock{.name = FieldName(type).c_str(), .kind = ITEM_FIELD})
                            .item_id;
    EXPECT_EQ(Send(book, FE_READ_FIELD, ReadFieldBlock{.item_id = id}).value_type, type);
  }
  const uint32_t group =
      Send(book, FE_GET_FIELD_ID, GetFieldIdBlock{.name = "Chosen", .kind = ITEM_GROUP}).item_id;
  EXPECT_EQ(Find(book, {{QN_FIELD, group}}).size(), records.size() / 2);
  EXPECT_EQ(Send(book, FE_GET_RIGHTS, GetRightsBlock{.name = "Ann"}).own_rights, 5u);
  const uint32_t cover =
      Send(book, FE_GET_RESOURCE_ID, GetResourceIdBlock{.name = "Cover", .resource_class = 17})
          .resource_id;
  EXPECT_EQ(book.ReadResource(cover), std::string(9000, 'c'));
}

TEST(EngineLibrary, AnotherProcessReadsBackAllThatWasCommitted) {
  const TempFolder folder;
  const std::string path = folder.Path("book.kbx");
  ChildProcess reader([&](Peer& parent) {
    ASSERT_TRUE(parent.Await());
    const LoadedLibrary library;
    ExpectSample(TestEngine(library.entry).Open(path, "ann", "SECRET"));
  });

  const LoadedLibrary library;
  const TestEngine engine(library.entry);
  const Infobase book = engine.Create(path);
  WriteSample(book);
  book.AddRecord(nullptr, "Never committed");
  reader.Signal();
  EXPECT_EQ(reader.Wait(), 0);
}

TEST(EngineLibrary, StartsAgainAfterAStopThatFoundHandlesOpen) {
  const TempFolder folder;
  const std::string path = folder.Path("book.kbx");
  const LoadedLibrary library;
  for (uint32_t round = 1; round <= 3; ++round) {
    const TestEngine engine(library.entry);
    {
      const Infobase book = engine.Create(path);
      book.AddRecord(nullptr, "text");
      book.Commit();
      EXPECT_EQ(Find(book, {{QN_ALL}}).size(), round);
    }
    EngineHandle* forgotten =
        Send(engine.Session(), FE_OPEN_VIREZUDU, TestEngine::OpenBlock(path)).handle;
    Send(forgotten, FE_CREATE_RESOURCE,
         CreateResourceBlock{.name = "Unfinished", .resource_class = 1});
    Send(forgotten, FE_CREATE_RECORD, CreateRecordBlock{});
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1)
      << "a log or lock file was left";
}

TEST(EngineLibrary, MemoryStaysFlatOverManyCommitsAndRollbacks) {
  const LoadedLibrary library;
  const TestEngine engine(library.entry);
  const Infobase book = engine.Create("book.kbx");
  const RecordPath path = book.AddRecord(nullptr, "text");
  const uint32_t resource = book.AddResource("Data", 1, "");
  const auto memory_after = [&](int rounds) {
    for (int round = 0; round < rounds; ++round) {
      book.RewriteRecord(path, round % 2 ? "one text" : "another");
      book.RewriteResource(resource, std::string(6000, 'r'));
      book.ReadResource(resource);
      book.Commit();
      // These have no write access.
      for (int idle = 0; idle < 10; ++idle) idle % 2 ? book.Commit() : book.Rollback();
    }
    ServerInfo info;
    Send(engine.Session(), FE_GET_SERVER_INFO, ServerInfoBlock{.info = &info});
    return info.engine_memory;
  };
  const uint32_t warm = memory_after(20);
  EXPECT_LE(memory_after(100), warm);
}

}  // namespace
}  // namespace kestrune::test
