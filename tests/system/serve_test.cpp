// What ./run does once it has built the programs.
#include <gmock/gmock.h>

#include <csignal>
#include <cstdlib>

#include "platform/system/home.h"
#include "tests/gateway/support/sample_infobase.h"
#include "tests/system/support/http_client.h"
#include "tests/system/support/running_program.h"

namespace kestrune::test {
namespace {

using testing::HasSubstr;

// The initializer of port_ runs before the constructor's body, so PORT holds the free port before
// a test starts the script, which inherits it. The fixture is built anew for each test.
class Serve : public testing::Test {
 protected:
  Serve() { setenv("PORT", std::to_string(port_).c_str(), 1); }

  static RunningProgram Start(std::vector<std::string> files) {
    files.insert(files.begin(), BUILD_FOLDER);
    return RunningProgram(SOURCE_FOLDER "/scripts/serve", files);
  }

  // Signal 0 only asks whether a target exists, and the negative number means the whole group that
  // the script leads. Ask after Wait, since the script itself counts until it is reaped.
  static bool LeftNoProcess(const RunningProgram& script) { return kill(-script.Id(), 0) != 0; }

  const int port_ = FreePort();
  TempFolder folder_;
};

TEST_F(Serve, TheManualUntilInterrupted) {
  WriteFile(platform::InHome("tarngate.ini"), "; The administrator's own.\n");
  RunningProgram script = Start({});
  ASSERT_TRUE(script.AwaitOutput("Serving at http://localhost:" + std::to_string(port_) + "/kbx/"))
      << script.Output();
  EXPECT_THAT(Get(port_, "/kbx/manual/query=nginx/doc/{@1}/hits_only").body,
              HasSubstr("reverse proxy"));

  // As Ctrl-C in a terminal would, this reaches the whole group and not just the script.
  kill(-script.Id(), SIGINT);
  EXPECT_EQ(script.Wait(), 0);
  EXPECT_TRUE(LeftNoProcess(script));
  EXPECT_EQ(ReadFile(platform::InHome("tarngate.ini")), "; The administrator's own.\n");
}

TEST_F(Serve, EachFileUnderItsStemUntilTerminated) {
  // The stem becomes an address in lower case with a hyphen for the space: "My Notes.md" is served
  // as my-notes. The ending .KBX counts in capitals too.
  MakeFieldGuide(folder_.Path("Guide.KBX"));
  WriteFile(folder_.Path("My Notes.md"), "# Shopping\n\nMilk and [honey](https://example.org/).\n");
  RunningProgram script = Start({folder_.Path("Guide.KBX"), folder_.Path("My Notes.md")});
  ASSERT_TRUE(script.AwaitOutput("Serving at")) << script.Output();
  EXPECT_THAT(Get(port_, "/kbx/guide").body, HasSubstr("A Field Guide"));
  EXPECT_THAT(Get(port_, "/kbx/my-notes/query=milk").body, HasSubstr("https://example.org/"));

  // Stop signals the script alone, so an empty group afterwards shows that its children ended with
  // it.
  EXPECT_EQ(script.Stop(), 0);
  EXPECT_TRUE(LeftNoProcess(script));
}

TEST_F(Serve, SaysWhyItCannot) {
  // These two exist, so that their names and not their absence are the reason for refusal.
  WriteFile(folder_.Path("notes.txt"), "");
  WriteFile(folder_.Path("stdobject.md"), "");
  for (const auto& [file, reason] : {std::pair{"missing.md", "no such file"},
                                     {"notes.txt", "only .kbx and .md files"},
                                     {"stdobject.md", "cannot be an alias"}}) {
    RunningProgram script = Start({folder_.Path(file)});
    EXPECT_EQ(script.Wait(), 1);
    EXPECT_THAT(script.Output(), HasSubstr(reason));
    EXPECT_TRUE(LeftNoProcess(script));
  }
}

}  // namespace
}  // namespace kestrune::test
