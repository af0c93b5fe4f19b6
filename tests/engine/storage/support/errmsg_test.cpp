/*
 * Checks that raised errors become a result code and a last error text, and that the trace filters
 * and cuts its lines. The error cases form a sequence, as the last text outlives the action that
 * set it.
 */
#include "engine/storage/support/errmsg.h"

#include <gmock/gmock.h>

#include "engine/storage/support/trace.h"
#include "platform/system/bytes.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"

namespace kestrune::engine {
namespace {

TEST(Errors, BecomeACodeAndALastErrorText) {
  const struct {
    void (*action)();
    ResultCode code;
    const char* text;
  } cases[] = {
      {[] { Raise(Message::ALREADY_EXISTS, Site{376}); }, -5, "ERROR 17.376: "},
      {[] { Raise(Message::LOCALE_MISSING, Site{129}); }, -140, "ERROR 8.129:  ()"},
      {[] { Throw(RESTART_REQUEST); }, -16000, "ERROR 8.129:  ()"},
      {[] { RaiseEngineError(Message::WRONG_INTERFACE_VERSION); }, -135, "ERROR 59.129: "},
      {[] { LoadU32(Bytes(3), 0); }, -10, "ERROR 48.896: "},
      {[] { throw std::bad_alloc(); }, -12, "ERROR 25.473: "},
      {[] {}, 0, "ERROR 25.473: "},
  };
  // The rows depend on their order: Throw and the empty action set no text, so they expect the one
  // left by the row before.
  for (const auto& [action, code, text] : cases) {
    EXPECT_EQ(ResultOf(action), code);
    EXPECT_EQ(LastErrorText(), text);
  }
}

TEST(Trace, WritesOnlyEnabledCategoriesAndCutsLongLines) {
  const test::TempFolder folder;
  test::FakeClock clock;
  EXPECT_EQ(Trace(TRACE_GENERAL, "off"), 0u);

  EnableTrace(TRACE_CACHE, false, folder.Path("trace"));
  clock.Advance(std::chrono::seconds(12));
  Trace(TRACE_GENERAL, "other");
  // The %300s pads the line with 300 spaces, well past the 255 characters that are kept.
  Trace(TRACE_CACHE, "page %d%300s", 5, "");
  EnableTrace(0, false);

  const std::string text = test::ReadFile(folder.Path("trace"));
  EXPECT_THAT(text, testing::MatchesRegex(R"(Tm\(  12\)  Hp:[ 0-9]{3,} => page 5 +)"));
  EXPECT_EQ(text.size(), 255u);
}

}  // namespace
}  // namespace kestrune::engine
