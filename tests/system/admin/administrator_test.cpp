// The real programs, at a terminal and from a browser.
#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>

#include "platform/services/service.h"
#include "platform/services/viewer.h"
#include "platform/system/home.h"
#include "tests/system/support/http_client.h"
#include "tests/system/support/running_program.h"
#include "tests/system/support/tmux_session.h"

namespace kestrune::test {
namespace {

using namespace platform;
using testing::HasSubstr;
using testing::Not;

// A page, once the gateway has come up.
HttpReply Served(int port, const std::string& target) {
  // The result of the wait is dropped. If the gateway never comes up, the caller gets whatever the
  // last request brings, and its expectations fail on that.
  Eventually([&] { return Get(port, "/kbx/").status == 200; });
  return Get(port, target);
}

// The files below `folder`, by their names in it.
std::set<std::string> FilesIn(const std::string& folder) {
  // The iterator yields folders as well as files, so an empty folder counts too. Names relative to
  // the root let two trees in different places be compared.
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    files.insert(entry.path().lexically_relative(folder));
  }
  return files;
}

// Each test types into a terminal and checks the screen, the files written or the replies over
// HTTP. The destructor's body runs before the members go, so the web server is told to stop while
// the home folder still exists.
class Administrator : public testing::Test {
 protected:
  // A web server that the service manager started outlives its terminal.
  ~Administrator() override { Service::Open(WEB_SERVICE_NAME)->Control(ServiceControl::STOP); }

  // Both infobases get the same text, so only their titles tell them apart. A failed ASSERT_EQ
  // leaves this helper alone: the test goes on.
  void MakeInfobase(const std::string& name, const std::string& title) {
    WriteFile(work_.Path("text.md"), "# Birds\n\nA kestrel hovers.\n");
    ASSERT_EQ(RunningProgram("kbxmake", {"--title", title, work_.Path("text.md"), work_.Path(name)})
                  .Wait(),
              0);
  }

  // Waits for the help text to go before looking for what lay beneath it, so that a screen not yet
  // redrawn cannot pass for a closed help.
  void ReadHelp(const std::string& text, const std::string& back_in) {
    terminal_.Keys({"F1"}).Await(text).Keys({"o"}).AwaitGone(text).Await(back_in);
  }

  // Through Browse, the file at that line of the folder's list.
  void Add(const std::vector<std::string>& keys_to_file, const std::string& title) {
    terminal_.Keys({"a"})
        .Await("Raraduzi Path:")
        .Keys({"Tab", "Enter"})
        .Await("Select Data Source");
    // The title is not typed by the test: that it appears shows that the keys reached the right
    // file. One Down picks birds.kbx, two pick drafts.kbx.
    terminal_.Keys({"Tab"}).Keys(keys_to_file).Keys({"Enter"}).Await("Raraduzi Title: " + title);
    terminal_.Keys({"Tab", "Enter"}).AwaitGone("Raraduzi Path:");
  }

  const TempFolder home_, work_;
  // A member only for the sake of its initializer. Members are set up in the order of declaration,
  // so the variable is set once home_ exists and before terminal_ starts. Moving either line would
  // break that.
  const int home_is_set_ = setenv("KESTRUNE_HOME", home_.Path().c_str(), 1);
  TmuxSession terminal_{work_.Path()};
};

// Sets everything through the dialogs of kbxwcfg, lets it exit, and only then starts the server
// and the gateway, whose replies and log show what was saved.
TEST_F(Administrator, ConfiguresWhatTheGatewayServes) {
  MakeInfobase("birds.kbx", "Birds of Prey");
  MakeInfobase("drafts.kbx", "Drafts");
  WriteFile(work_.Path("staff.acl"), "allow 127.0.0.1\n");
  terminal_.Run("kbxwcfg").Await("Available Virezudus:");
  Add({"Down"}, "Birds of Prey");
  Add({"Down", "Down"}, "Drafts");

  // Down moves to the second entry and Space ticks it, so only Drafts is removed. The first r
  // opens the question, the second answers it.
  terminal_.Await("[ ] drafts.kbx").Keys({"Down", "Space", "r"}).Await("Confirm removal");
  terminal_.Keys({"r"}).AwaitGone("Confirm removal").AwaitGone("drafts.kbx");

  // Another alias, and an access list of its own.
  terminal_.Keys({"Enter"}).Await("Raraduzi Title: Birds of Prey");
  // C-u empties the alias field before the new alias is typed; otherwise birds would be added to
  // what it held.
  terminal_.Keys({"Tab", "Tab", "C-u", "birds", "Tab", "Enter"}).Await("Custom");
  terminal_.Keys({"Up", "Enter"}).Await("<Custom").Keys({"Tab", "F2"}).Await("staff.acl");
  terminal_.Keys({"Tab", "Down", "Enter"}).AwaitGone("Select Data Source");
  terminal_.Keys({"Enter"}).AwaitGone("Raraduzi Path:");

  terminal_.Keys({"f"}).Await("Document URL:");
  terminal_.Keys({"Tab", "Tab", "Tab", "Tab", "Tab", "http://help.example/info", "Enter"});
  terminal_.AwaitGone("Document URL:").Keys({"F10"}).Await("About Data Source Manager");
  terminal_.Keys({"Enter"}).Await("Enable Logging");
  terminal_.Keys({"Space", "d", "Tab", work_.Path("web.log"), "Enter"}).AwaitGone("Enable Logging");
  terminal_.Keys({"x"}).Await("You must restart").Keys({"Enter"}).Await("exit status 0");

  const WebServer server;
  RunningProgram gateway("tarngate");
  const int port = server.Port();
  EXPECT_THAT(Served(port, "/kbx/").body,
              AllOf(HasSubstr("Birds of Prey"), Not(HasSubstr("Drafts"))));
  EXPECT_THAT(Get(port, "/kbx/birds").body, HasSubstr("http://help.example/info"));
  EXPECT_THAT(Get(port, "/kbx/birds/query=*/doc").body, HasSubstr("A kestrel hovers."));
  // The new alias replaces the old one: the name birds.kbx must no longer lead to the document.
  EXPECT_THAT(Get(port, "/kbx/birds.kbx/query=*/doc").body, Not(HasSubstr("A kestrel hovers.")));
  EXPECT_EQ(Get(port, "/kbx/birds/query=*/toc").status, 200);
  EXPECT_EQ(Get(port, "/kbx/birds", "127.0.0.2").status, 403);
  // The gateway has ended before the log is read, so no entry can still be on its way.
  EXPECT_EQ(gateway.Stop(), 0);
  const std::string log = ReadFile(work_.Path("web.log"));
  // The logging dialog was given d alone. The document read must be logged, while the contents
  // page, which was also asked for, must leave no entry.
  EXPECT_THAT(log, HasSubstr(R"("birds", "DOC", "Read")"));
  EXPECT_THAT(log, Not(HasSubstr("TOC")));
}

// Over a slow line the keys come in bursts, ahead of the screen.
TEST_F(Administrator, KeepsEveryKeyTypedAheadAndWaitsForRoom) {
  terminal_.Run("kbxwcfg").Await("Available Virezudus:");
  const std::string path = work_.Path("birds.kbx");
  // The path is sent together with the key that opens the dialog, without waiting for it to be
  // drawn.
  terminal_.Keys({"a", path}).Await("Raraduzi Path:  " + path);
  terminal_.Keys({"Tab", "Tab", "birds", "Tab", "Enter", "Down", "Enter"}).Await("<None");
  // On a combo a letter chooses, and presses no button.
  terminal_.Keys({"c"}).Await("<Custom").Await("Raraduzi Alias: birds");
  // Between these keys nothing is awaited. The logging dialog opens and closes unseen, and if it
  // lost a key typed ahead, the f would not bring up the last dialog.
  terminal_.Keys({"Escape", "l", "Escape", "f"}).Await("Document URL:");
  terminal_.Keys({"Escape"}).AwaitGone("Document URL:");

  terminal_.Resize(70, 20).Await("This terminal has 70 columns and 20 lines.");
  // The l is typed while the window is too small to show anything but the message. It must be
  // kept, and take effect once there is room.
  terminal_.Keys({"l"}).Resize(100, 30).Await("Enable Logging");
  EXPECT_THAT(terminal_.Screen(), Not(HasSubstr("make it larger")));
  // Enough columns do not make up for missing lines: 80 by 20 still waits, and 80 by 24 is enough.
  terminal_.Resize(80, 20).Await("80 columns and 20 lines").Resize(80, 24).Await("Enable Logging");
  terminal_.Keys({"Escape", "x"}).Await("You must restart").Keys({"Enter"}).Await("exit status 0");
}

// The letters that press buttons are marked, and the one that stops the server asks first.
TEST_F(Administrator, StopsTheGatewayOnlyWhenAsked) {
  WriteFile(InHome("tarngate.ini"), "");
  terminal_.Run("tarngate").Await("Kill Server!");
  // Escape takes the question back, and the server must still be running after it. Only k followed
  // by o ends it.
  terminal_.Keys({"k"}).Await("Stop the server?").Keys({"Escape"}).AwaitGone("Stop the server?");
  EXPECT_THAT(terminal_.Screen(), Not(HasSubstr("exit status")));
  terminal_.Keys({"k", "o"}).Await("exit status 0");
}

TEST_F(Administrator, ReadsEachDialogsHelpInAFreshHome) {
  // One alias in the list gives the keys e and r an entry to act on.
  WriteFile(InHome("tarngate.ini"), "[VIREZUDUS]\nKBX1=a\n");
  terminal_.Run("kbxwcfg").Await("Available Virezudus:");
  ReadHelp("kbxwcfg edits tarngate.ini", "Available Virezudus:");
  const struct {
    std::string key, dialog, help;
  } cases[] = {{"a", "Raraduzi Path:", "Type the path of the infobase"},
               {"e", "Raraduzi Path:", "The same dialog as adding"},
               {"r", "Confirm removal", "Takes the selected aliases out"},
               {"f", "Document URL:", "The access list, the help locations"},
               {"l", "Enable Logging", "Turns the request log on"}};
  // Help must lead back to the dialog it was opened from. Waiting for each dialog to go matters
  // because adding and editing share the text "Raraduzi Path:", so a leftover of the first could
  // pass for the second.
  for (const auto& [key, dialog, help] : cases) {
    terminal_.Keys({key}).Await(dialog);
    ReadHelp(help, dialog);
    terminal_.Keys({"Escape"}).AwaitGone(dialog);
  }
}

TEST_F(Administrator, GetsTheTerminalBackFromAManagerThatIsTerminatedInItsHelp) {
  // The shell writes its process number to id, and exec then puts cwsmgr in its place under that
  // same number. The exit status awaited below is that of cmp, the last in the pipe: it is 0 only
  // when the terminal's settings are the same as before.
  terminal_.Run("stty -g >before; sh -c 'echo $$ >id; exec cwsmgr'; stty -g | cmp - before");
  terminal_.Await("Service stopped").Keys({"F1"}).Await("cwsmgr controls the web server");
  kill(std::stoi(ReadFile(work_.Path("id"))), SIGTERM);
  // The help text must be off the screen too, not just the settings restored.
  EXPECT_THAT(terminal_.Await("exit status 0").Screen(), Not(HasSubstr("Tab moves")));
}

TEST_F(Administrator, ControlsTheWebServer) {
  WriteFile(work_.Path("all.acl"), "allow 127.0.0.1\n");
  WriteFile(InHome("tarngate.ini"), "[WWW_OPTIONS]\nACL=" + work_.Path("all.acl") + "\n");
  const RunningProgram gateway("tarngate");
  const int port = FreePort();
  terminal_.Run("PORT=" + std::to_string(port) + " cwsmgr").Await("Service stopped");
  // A status of 0 means that no reply came, as nothing listens on the port yet.
  EXPECT_EQ(Get(port, "/kbx/").status, 0);

  // The focus passes from a button that has done its work to the next that can be pressed.
  terminal_.Keys({"Enter"}).Await("Service running");
  EXPECT_EQ(Served(port, "/kbx/").status, 200);
  terminal_.Keys({"Enter"}).Await("Service paused");
  // A paused server still answers, with 503, unlike a stopped one, which gives no reply at all.
  EXPECT_EQ(Get(port, "/kbx/").status, 503);
  terminal_.Keys({"Enter"}).Await("Service running");
  EXPECT_EQ(Get(port, "/kbx/").status, 200);

  WriteFile(work_.Path("all.acl"), "allow 127.0.0.2\n");
  terminal_.Keys({"Tab", "Tab", "Enter"}).Await("Cache flushed").Await("Flush ACL cache");
  EXPECT_EQ(Get(port, "/kbx/").status, 403);
  ReadHelp("cwsmgr controls the web server", "Service running");

  terminal_.Keys({"Escape"}).Await("exit status 0");
  EXPECT_EQ(Get(port, "/kbx/", "127.0.0.2").status, 200);
  // A second manager finds the server that the first one started, and can stop it.
  terminal_.Run("cwsmgr").Await("Service running").Keys({"Tab", "Enter"}).Await("Service stopped");
  EXPECT_EQ(Get(port, "/kbx/").status, 0);
}

TEST_F(Administrator, IsToldWhenTheWebServerCannotStart) {
  // The address belongs to a range reserved for documentation. No machine should have it, so the
  // server cannot listen there.
  terminal_.Run("LISTEN=192.0.2.1 cwsmgr").Await("Service stopped").Keys({"Enter"});
  terminal_.Await("The service did not start.").Keys({"Enter"}).Await("Service stopped");
  EXPECT_THAT(ReadFile(InHome("events.log")), HasSubstr("httpsd: "));
}

TEST_F(Administrator, InstallsACopyThatServesTheManual) {
  // A shell would split this name at its spaces and semicolon and expand $HOME wherever quotes
  // were left out. The single quotes in the commands below keep it whole.
  const std::string prefix = work_.Path("my $HOME; copy");
  terminal_.Run("cd '" + Program::PathOfSibling("") + "'; ./setup '" + prefix + "'");
  // Here setup ends with 32 on success, whereas ntsetup, run directly below, ends with 0.
  terminal_.Await("exit status 32").Await("Setup is complete.");
  {
    // The inner block destroys the server and the gateway before cwsmgr runs and the copy is
    // installed over.
    const WebServer server;
    const RunningProgram gateway(prefix + "/bin/tarngate");
    EXPECT_THAT(Served(server.Port(), "/kbx/manual/query=*/doc").body, HasSubstr("Welcome"));
  }
  terminal_.Run("'" + prefix + "/bin/cwsmgr'").Await("Service stopped");
  ReadHelp("cwsmgr controls the web server", "Service stopped");

  RunningProgram("/usr/bin/env", {"cmake", "--install", Program::PathOfSibling(".."), "--prefix",
                                  work_.Path("model")})
      .Wait();
  // The build's own install is the model: setup must put down the same names, neither more nor
  // fewer. Contents are not compared.
  EXPECT_EQ(FilesIn(prefix), FilesIn(work_.Path("model")));

  // Once more, over itself.
  WriteFile(InHome("tarngate.ini"), "; Mine\n");
  EXPECT_EQ(RunningProgram(prefix + "/bin/ntsetup", {prefix}).Wait(), 0);
  // Installing again must leave the user's settings as they are.
  EXPECT_EQ(ReadFile(InHome("tarngate.ini")), "; Mine\n");
}

TEST_F(Administrator, RunsOneCopyOfSetupAndOnlyInItsFolder) {
  // Started outside its folder, the first copy stays up with its error until Enter is pressed.
  // That keeps it running while the second copy is tried.
  terminal_.Run("setup").Await("Cannot run Windows NT setup, error 2.");
  RunningProgram second("setup");
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_EQ(second.Output(), "Setup Error: You can only run one copy of setup at a time.\n");
  terminal_.Keys({"Enter"}).Await("exit status 1");
}

TEST(AdminPrograms, ExplainThemselvesWithoutATerminal) {
  for (const std::string name : {"kbxwcfg", "cwsmgr", "rendle", "setup", "ntsetup"}) {
    RunningProgram asked(name, {"--help"});
    EXPECT_EQ(asked.Wait(), 0);
    EXPECT_THAT(asked.Output(), testing::StartsWith("Usage: "));
    // Both setup programs can work without a terminal, as the tests above run them, so only their
    // usage is checked.
    if (name.ends_with("setup")) continue;
    RunningProgram run(name);
    EXPECT_EQ(run.Wait(), 1);
    EXPECT_EQ(run.Output(), name + ": this program needs a terminal\n");
  }
}

}  // namespace
}  // namespace kestrune::test
