#include "admin/setup/launcher.h"

#include <gtest/gtest.h>

#include "tests/platform/ui/scripted_ui.h"
#include "tests/support/temp_folder.h"

namespace kestrune::test {
namespace {

using platform::LaunchContext;
using Texts = std::vector<std::string>;

struct Situation {
  bool second_copy = false;
  uint32_t flags = 0x4000;
  std::string folder = "/cd";
  int start_result = 32;
};

struct FakeSystem : LaunchContext, Situation {
  explicit FakeSystem(Situation situation) : Situation(std::move(situation)) {}
  bool HasPreviousInstance() const override { return second_copy; }
  uint32_t SystemFlags() const override { return flags; }
  std::string CurrentFolder() const override { return folder; }
  int Start(const std::string& path, const Texts& arguments) override {
    started = arguments;
    started.insert(started.begin(), path);
    return start_result;
  }

  Texts started;
};

TEST(Launcher, StartsSetupOrSaysWhyNot) {
  // "/cd/NTSETUP.EXE " takes 16 of the command's 255 characters.
  const std::string longest(239, 'x');
  const struct {
    Situation situation;
    Texts arguments, started;
    std::string message;
    int result;
  } cases[] = {
      {{.start_result = 40}, {}, {"/cd/NTSETUP.EXE"}, "", 40},
      {{.folder = "/"}, {"-q", "a b; c"}, {"/NTSETUP.EXE", "-q", "a b; c"}, "", 32},
      {{}, {longest}, {"/cd/NTSETUP.EXE", longest}, "", 32},
      {{}, {longest + "x"}, {}, "Cannot run Windows NT setup, the command is too long.", 1},
      {{.second_copy = true}, {}, {}, "You can only run one copy of setup at a time.", 0},
      {{.flags = 0x3FFF},
       {},
       {},
       "You must be running Windows NT in order to setup this software.",
       1},
      {{.start_result = 31}, {}, {"/cd/NTSETUP.EXE"}, "Cannot run Windows NT setup, error 31.", 1},
  };
  for (const auto& [situation, arguments, started, message, result] : cases) {
    ScriptedUi ui;
    if (!message.empty()) ui.Message("Setup Error", message);
    FakeSystem system(situation);
    const auto show_box = [](auto& caption, auto& text) {
      return platform::ShowMessageBox(caption, text);
    };
    EXPECT_EQ(admin::LaunchSetup(system, arguments, show_box), result) << message;
    EXPECT_EQ(system.started, started);
  }
}

TEST(Launcher, TakesNoErrorOfTheHostForAStart) {
  const TempFolder folder;
  ASSERT_EQ(symlink("ntsetup", folder.Path("ntsetup").c_str()), 0);  // A loop is error 40.
  EXPECT_EQ(LaunchContext::Open("setup")->Start(folder.Path("NTSETUP.EXE"), {}), 31);
}

}  // namespace
}  // namespace kestrune::test
