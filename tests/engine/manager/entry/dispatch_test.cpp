#include "engine/manager/entry/dispatch.h"

#include <gtest/gtest.h>

#include "engine/manager/entry/virezudu_id.h"
#include "tests/engine/manager/support/engine_fixture.h"

namespace kestrune::test {

using namespace protocol;
namespace {

std::string LastError(const TestEngine& engine) {
  char text[LAST_ERROR_SIZE];
  Send(engine.Session(), FE_GET_LAST_ERROR, LastErrorBlock{.text = text});
  return text;
}

TEST(Dispatch, RefusesAnotherInterfaceVersionAndLeavesItsStatus) {
  MethodBlock block{.code = FE_START_ENGINE, .version = 12, .status = 7};
  EXPECT_EQ(engine::ServeRequest(&block), -135);
  EXPECT_EQ(block.status, 7);
}

TEST(Dispatch, DescribesTheEngineAndItsOneServer) {
  const TestEngine engine;
  EngineVersionBlock version;
  ASSERT_EQ(engine::ServeRequest(reinterpret_cast<MethodBlock*>(&version)), FE_OK);
  EXPECT_EQ(version.major, 1);
  EXPECT_EQ(version.minor, 0);

  std::string servers;
  const auto note = [](const char* name, uint16_t type, void* list) -> int16_t {
    *static_cast<std::string*>(list) += name + std::to_string(type);
    return 0;
  };
  Send(engine.Session(), FE_ENUM_SERVERS,
       EnumServersBlock{.callback = note, .user_value = &servers});
  EXPECT_EQ(servers, "LOCAL1");
}

TEST(Dispatch, IgnoresUnknownServerCodesAndRefusesUnknownInfobaseCodes) {
  const TestEngine engine;
  const Infobase book = engine.Create("book.kbx");
  for (const int code : {0, 19, 255, 257, 0x140, 766}) {
    EXPECT_EQ(Attempt(book, MethodCode(code)), FE_OK) << code;
  }
  for (const int code : {0x2FF, 0x300, 0x40D, 0x506, 0x607, 0x70D, 0x710, 0x80E, 0x90B, 0xA0B,
                         0xA13, 0xB00, 0xB05, 0xB13, 0xC00, 0xFFFF}) {
    EXPECT_EQ(Attempt(book, MethodCode(code)), FE_ERROR_NOT_SUPPORTED) << code;
  }
}

TEST(Dispatch, RefusesAHandleOfTheWrongKind) {
  const TestEngine engine;
  const Infobase book = engine.Create("book.kbx");
  EngineHandle* set = Send<CreateSetBlock>(book, FE_CREATE_SET).handle;
  EXPECT_EQ(Attempt(engine.Session(), FE_COMMIT, TransactionBlock{}), FE_ERROR_INTERNAL);
  EXPECT_EQ(Attempt(book, FE_CLOSE_RESOURCE), FE_ERROR_INTERNAL);
  EXPECT_EQ(Attempt(book, FE_CLOSE_SESSION), FE_ERROR_INTERNAL);
  EXPECT_EQ(Attempt(set, FE_CLOSE_RESOURCE), FE_ERROR_INTERNAL);
  EXPECT_EQ(Attempt(set, FE_CLOSE_VIREZUDU), FE_ERROR_INTERNAL);
}

TEST(Dispatch, KeepsTheLastErrorTextOverSuccesses) {
  const TestEngine engine;
  const Infobase book = engine.Create("book.kbx");
  EXPECT_EQ(Attempt(book, FE_GET_RESOURCE_SIZE, GetResourceSizeBlock{.resource_id = 9}), -121);
  book.Commit();
  EXPECT_EQ(LastError(engine), "ERROR 18.384: ");
}

TEST(VirezuduId, HoldsTheTitleOnlyInOldFilesWithASmallIdentity) {
  using namespace engine;
  EXPECT_EQ(ElfHashString("printf"), 0x077905A6u);
  EXPECT_EQ(ElfHashString("flapenguin.me"), 0x03987915u);
  // 0x0001, then 0x0100 ^ 2 ^ 1, then 0x0300 ^ 0xC0C1 ^ 3 ^ 3.
  EXPECT_EQ(Crc16String("\1\2\3"), 0xC3C1);

  EXPECT_EQ(FormatVirezuduId({{1, 2, 3, 4}}), "00000004000000030000000200000001");
  const VirezuduId old_id = MakeVirezuduId({99, 2}, 779, "\1\2\3");
  EXPECT_EQ(FormatVirezuduId(old_id), "030bc3c1000001230000000200000063");
  EXPECT_EQ(PatternOfAnyTitle(old_id), "030b" + std::string(12, '?') + "0000000200000063");
  EXPECT_EQ(ParseVirezuduId(FormatVirezuduId(old_id)), old_id);
  EXPECT_EQ(MakeVirezuduId({100, 2}, 779, "Title"), (VirezuduId{{100, 2, 0, 779 << 16}}));
  EXPECT_EQ(MakeVirezuduId({99, 2}, 818, "Title"), (VirezuduId{{99, 2, 0, 818 << 16}}));
}

}  // namespace
}  // namespace kestrune::test
