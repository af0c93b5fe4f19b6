/*
 * Checks three small parts of the client library: the mapping and text of errors, the formatting
 * of revision dates, and the F1 key. The help key tests send messages through the platform's
 * filter to fake windows, which record what is posted to them. Kbx_Initialize hooks that filter
 * and Kbx_Terminate unhooks it, so their order and number matter.
 */
#include <gtest/gtest.h>
#include <kbx.h>

#include <vector>

#include "client/core/errors.h"
#include "client/core/revision_date.h"
#include "platform/system/message_filter.h"

namespace kestrune::client {
namespace {

using namespace platform;

TEST(Errors, HaveClassesAndAreCutToTheBuffer) {
  const std::pair<int16_t, KbxStatus> codes[] = {
      {0, STATUS_OK},           {-5, STATUS_EXISTS},        {-6, STATUS_NOT_FOUND},
      {-121, STATUS_NOT_FOUND}, {-128, STATUS_NO_SECURITY}, {-150, STATUS_FAILED},
      {5, STATUS_FAILED}};
  for (const auto& [code, status] : codes) EXPECT_EQ(MapEngineError(code), status) << code;
  EXPECT_STREQ(Kbx_GetError(), "feGetLastError returned NULL");

  SetClientError(CLIENT_ERR_OBJECT_OPEN, std::string(2000, '%'));
  // The opening words take 28 characters, and 995 more make 1023, which leaves one for the
  // terminator in a buffer of 1024. The argument consists of percent signs, which must come out
  // unchanged.
  EXPECT_EQ(Kbx_GetError(), "Cannot destroy open object '" + std::string(995, '%'));
}

TEST(RevisionDate, FollowsTheInternationalSettings) {
  // Hour 0 shows as 12 AM and hour 12 as 12 PM. Only the first character of sDate is used, "after"
  // is cut to four letters, and the section name ignores case. The first part of the date has no
  // leading zero, whichever part that is: the year 04 shows as 4.
  const struct {
    const char* settings;
    int hour;
    const char* text;
  } cases[] = {
      {"", 0, "3/07/04 12:05:09 AM"},
      {"", 12, "3/07/04 12:05:09 PM"},
      {"[intl]\niDate=1\nsDate=.-\niTime=1", 8, "7.03.04 08:05:09"},
      {"[Intl]\niDate=2\nsTime=h\ns2359=after", 13, "4/03/07 1h05h09 afte"},
  };
  for (const auto& [settings, hour, text] : cases) {
    std::tm time = {};
    // std::tm counts years from 1900 and months from 0, so this is 7 March 2004.
    std::tie(time.tm_year, time.tm_mon, time.tm_mday) = std::tuple(104, 2, 7);
    std::tie(time.tm_hour, time.tm_min, time.tm_sec) = std::tuple(hour, 5, 9);
    EXPECT_EQ(FormatRevisionDate(time, Profile(settings)), text);
  }
}

struct FakeWindow final : Window {
  Window* Parent() override { return parent; }
  Window* Control(uint32_t id) override { return id == 9 ? help_button : nullptr; }
  void Post(const WindowMessage& message) override { posted.push_back(message); }

  Window* parent = nullptr;
  Window* help_button = nullptr;
  std::vector<WindowMessage> posted;
};

class HelpKey : public testing::Test {
 protected:
  HelpKey() {
    // The built-in handling is off while these tests run and is turned on again by the destructor,
    // as the setting outlasts the fixture.
    SetHelpKeyBuiltIn(false);
    button_.parent = &top_;
    top_.help_button = &button_;
  }
  ~HelpKey() override { SetHelpKeyBuiltIn(true); }

  FakeWindow top_;
  FakeWindow button_;
  // It holds the address of button_, so it stays declared after the windows.
  const WindowMessage f1_ = {&button_, MessageKind::KEY_DOWN, KEY_F1};
};

TEST_F(HelpKey, PressesTheHelpButtonOrAsksAboutTheMenuItem) {
  ASSERT_EQ(Kbx_Initialize(), STATUS_OK);
  WindowMessage shifted = f1_;
  shifted.shift_held = true;
  EXPECT_FALSE(FilterMessage(MessageSource::DIALOG, shifted));
  EXPECT_TRUE(FilterMessage(MessageSource::DIALOG, f1_));
  // Selecting an item only makes the filter remember 42. The F1 that follows asks about that item,
  // so the order of these two lines matters. Neither message is swallowed, though the second posts
  // a help request.
  EXPECT_FALSE(FilterMessage(MessageSource::MENU, {&top_, MessageKind::MENU_SELECT, 42}));
  EXPECT_FALSE(FilterMessage(MessageSource::MENU, f1_));
  Kbx_Terminate();

  ASSERT_EQ(top_.posted.size(), 2u);
  EXPECT_EQ(top_.posted[0].kind, MessageKind::COMMAND);
  EXPECT_EQ(top_.posted[0].value, 9u);
  EXPECT_EQ(top_.posted[0].detail, top_.help_button);
  ASSERT_EQ(top_.posted[1].kind, MessageKind::HELP);
  // The detail is read after Kbx_Terminate, so the HelpInfo must outlive both the message and the
  // hook.
  EXPECT_EQ(static_cast<const HelpInfo*>(top_.posted[1].detail)->control_id, 42u);
}

TEST_F(HelpKey, IsHookedFromTheFirstInitializeThatSucceedsToTheLastTerminate) {
  const MessageFilter other = [](MessageSource, const WindowMessage&) { return false; };
  // Only one filter can be installed, so this one makes Kbx_Initialize fail. The failed call must
  // not count: otherwise the two calls of Kbx_Terminate below would leave the filter hooked.
  ASSERT_TRUE(InstallMessageFilter(other));
  EXPECT_EQ(Kbx_Initialize(), STATUS_FAILED);
  EXPECT_STREQ(Kbx_GetError(), "Out of Windows system resources.");
  RemoveMessageFilter(other);

  EXPECT_EQ(Kbx_Initialize(), STATUS_OK);
  EXPECT_EQ(Kbx_Initialize(), STATUS_OK);
  Kbx_Terminate();
  EXPECT_TRUE(FilterMessage(MessageSource::DIALOG, f1_));
  Kbx_Terminate();
  EXPECT_FALSE(FilterMessage(MessageSource::DIALOG, f1_));
}

}  // namespace
}  // namespace kestrune::client
