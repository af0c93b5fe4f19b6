#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/system/home.h"
#include "platform/system/registry.h"
#include "tests/engine/manager/support/engine_fixture.h"

namespace kestrune::test {

using namespace protocol;
namespace {

const platform::RegistryKey LOOKUP_KEY(platform::RegistryRoot::LOCAL_MACHINE,
                                       "Software\\Kestrune\\Server\\Lookup");

// The location, or the result as a number.
template <typename Block>
std::string Locate(const TestEngine& engine, MethodCode code, Block block) {
  char location[LOCATION_SIZE];
  block.location = location;
  const int16_t result = Attempt(engine.Session(), code, block);
  return result == FE_OK ? location : std::to_string(result);
}

TEST(Lookup, EachOpenRecordsTheTitleAndLocation) {
  const TestEngine engine;
  EXPECT_EQ(LOOKUP_KEY.Read("Local"), platform::InHome("Local.ndb"));
  VirezuduId id;
  {
    const Infobase book = engine.Create("book.kbx");
    Send(book, FE_GET_VIREZUDU_ID, VirezuduIdBlock{.id = &id});
    Send(book, FE_SET_TITLE, SetTitleBlock{.title = "A Moving Book"});
    book.Commit();
  }
  EXPECT_EQ(Locate(engine, FE_LOOKUP_UIL_BY_ID, LookupByIdBlock{.id = &id}),
            "LOCAL:" + engine.Path("book.kbx"));

  std::filesystem::rename(engine.Path("book.kbx"), engine.Path("moved.kbx"));
  engine.Open("moved.kbx");
  EXPECT_EQ(Locate(engine, FE_LOOKUP_UIL_BY_TITLE, LookupByTitleBlock{.title = "A Moving Book"}),
            "LOCAL:" + engine.Path("moved.kbx"));
  EXPECT_EQ(Locate(engine, FE_LOOKUP_UIL_BY_TITLE, LookupByTitleBlock{.title = "a moving book"}),
            "-121");
}

TEST(Lookup, EntriesArePutListedAndRemovedInEitherDatabase) {
  const VirezuduId id{{1, 2, 3, 4}};
  const std::string long_title(200, 't');
  const PutLookupEntryBlock put{.database = GLOBAL_LOOKUP_DATABASE,
                                .id = &id,
                                .title = long_title.c_str(),
                                .location = "LOCAL://host/a.kbx"};
  EXPECT_EQ(Attempt(TestEngine().Session(), FE_PUT_LOOKUP_ENTRY, PutLookupEntryBlock(put)),
            FE_ERROR_NOT_FOUND);

  ASSERT_TRUE(LOOKUP_KEY.Write("Global", platform::InHome("Global.ndb")));
  Send(TestEngine().Session(), FE_PUT_LOOKUP_ENTRY, put);
  const TestEngine engine;
  ASSERT_TRUE(LOOKUP_KEY.Write("Global", ""));
  EXPECT_EQ(Attempt(engine.Session(), FE_PUT_LOOKUP_ENTRY, PutLookupEntryBlock(put)),
            FE_ERROR_EXISTS);
  EXPECT_EQ(Locate(engine, FE_LOOKUP_UIL_BY_ID, LookupByIdBlock{.id = &id}), "LOCAL://host/a.kbx");
  EXPECT_EQ(Locate(engine, FE_GET_LOOKUP_ENTRY, GetLookupEntryBlock{.id = &id}), "-121");

  char title[NAME_SIZE];
  Locate(engine, FE_GET_LOOKUP_ENTRY,
         GetLookupEntryBlock{.database = GLOBAL_LOOKUP_DATABASE, .id = &id, .title = title});
  EXPECT_EQ(title, long_title.substr(0, 127));

  std::string names;
  const auto note = [](const char* name, uint16_t, uint32_t, uint16_t, void* list) -> int16_t {
    *static_cast<std::string*>(list) += name;
    return 0;
  };
  Send(engine.Session(), FE_ENUM_LOOKUP_ENTRIES,
       EnumLookupEntriesBlock{.database = GLOBAL_LOOKUP_DATABASE,
                              .pattern = "*",
                              .callback = note,
                              .user_value = &names});
  EXPECT_EQ(names, "00000004000000030000000200000001");

  Send(engine.Session(), FE_REMOVE_LOOKUP_ENTRY,
       RemoveLookupEntryBlock{.database = GLOBAL_LOOKUP_DATABASE, .id = &id});
  EXPECT_EQ(Locate(engine, FE_LOOKUP_UIL_BY_ID, LookupByIdBlock{.id = &id}), "-121");
}

}  // namespace
}  // namespace kestrune::test
