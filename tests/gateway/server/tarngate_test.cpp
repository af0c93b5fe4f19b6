// The program itself, behind the web server.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "gateway/base/request_context.h"
#include "platform/services/program.h"
#include "tests/gateway/support/gateway_test.h"
#include "tests/gateway/support/web_site.h"

namespace kestrune::test {
namespace {

using namespace std::literals;
using testing::HasSubstr;

std::string LogTo(const std::string& path) {
  return "[WWW_LOG]\nLOG=YES\nQUERY=YES\nDOC=YES\nLOGFILE=" + path;
}

TEST(Tarngate, IsSteeredBySignalsAndRunsOncePerHome) {
  const TempFolder folder;
  WebSite site("", LogTo(folder.Path("log")));
  EXPECT_EQ(site.Get("/kbx/guide/toc").status, 200);
  EXPECT_EQ(site.Get("/kbx/other").status, 404);
  EXPECT_EQ(RunningProgram("tarngate").Wait(), 255);

  site.Gateway().Send(SIGHUP);
  site.Gateway().Send(SIGUSR1);
  ASSERT_TRUE(site.Gateway().AwaitOutput("Errors:"));
  EXPECT_THAT(site.Gateway().Output(),
              testing::ContainsRegex("Requests: +2 +2\nVirezudus: +1 +1\n"));
  EXPECT_EQ(ReadFile(folder.Path("log")), "");
  EXPECT_EQ(site.Gateway().Stop(), 0);
  EXPECT_EQ(site.Get("/kbx/").status, 503);

  WriteFile(folder.Path("bad.ini"), LogTo("/nowhere/log"));
  RunningProgram failing("tarngate", {"-c", folder.Path("bad.ini")});
  EXPECT_EQ(failing.Wait(), 1);
  EXPECT_THAT(failing.Output(), HasSubstr("Unable to open file: /nowhere/log"));
}

// The pages of one query differ in the settings of the views that they share, and there are more
// queries and picture sizes than the caches hold.
TEST(Tarngate, GivesEachOfManyClientsThePageThatItWouldGetAlone) {
  const TempFolder folder;
  WebSite site("", "DOCPAGESIZE=60\n" + LogTo(folder.Path("log")));
  std::vector<std::string> targets = {"", "guide", "stdobject/plus.gif", "guide/query=owl?map"};
  for (const char* query : {"kestrel", "hobby", "owl", "burrow", "of", "*"}) {
    for (const char* view : {"doc/{@2}", "doc/{@2}/hits_only", "toc/depth=2/hit_headings",
                             "toc/depth=3/words=2", "toc/depth=1"}) {
      targets.push_back("guide/query="s + query + "/" + view);
    }
  }
  for (int width = 10; width < 32; ++width) {
    targets.push_back("guide/object/bitmap/flag/" + std::to_string(width));
  }
  std::vector<std::string> pages;
  for (const std::string& target : targets) {
    const HttpReply reply = site.Get("/kbx/" + target, "127.0.0.9");
    ASSERT_EQ(reply.status, 200) << target << reply.body;
    pages.push_back(reply.body);
  }

  std::vector<std::jthread> clients;
  for (size_t client = 0; client < 9; ++client) {
    clients.emplace_back([&, client] {
      for (size_t step = 0; step < targets.size(); ++step) {
        const size_t i = (client + step) % targets.size();
        EXPECT_EQ(site.Get("/kbx/" + targets[i], "127.0.0." + std::to_string(1 + client % 3)).body,
                  pages[i]);
      }
    });
  }
  for (const int signal : {SIGHUP, SIGUSR1}) site.Gateway().Send(signal);
  clients.clear();
  EXPECT_EQ(site.Gateway().Stop(), 0) << site.Gateway().Output();
}

TEST(Tarngate, FinishesTheRequestsInProgressWhenItIsKilledUnderLoad) {
  const TempFolder folder;
  WebSite site("", LogTo(folder.Path("log")));
  platform::Pipe slow = SendRequest(RequestMessage({"/guide/doc"}));
  std::atomic<int> served = 0;
  std::vector<std::jthread> clients;
  for (int client = 0; client < 6; ++client) {
    clients.emplace_back([&] {
      HttpReply reply;
      while ((reply = site.Get("/kbx/guide/query=w" + std::to_string(served++))).status == 200) {
      }
      EXPECT_EQ(reply.status, 503);
    });
  }
  ASSERT_TRUE(Eventually([&] { return served > 50; }));
  site.Gateway().Send(SIGTERM);
  clients.clear();

  EXPECT_THAT(ReadReply(slow).text, testing::EndsWith("</HTML>\n"));
  slow.Disconnect();
  EXPECT_EQ(site.Gateway().Wait(), 0) << site.Gateway().Output();
  EXPECT_THAT(ReadFile(folder.Path("log")), testing::EndsWith("\"Terminate\", \"Success\"\r\n"));
}

// tarngate on a terminal of its own, whose other end the test holds.
class OnTerminal {
 public:
  explicit OnTerminal(const std::string& configuration) {
    const std::string path = platform::Program::PathOfSibling("tarngate");
    std::vector<std::string> texts = {path, "-c", configuration};
    for (char** variable = environ; *variable != nullptr; ++variable) {
      if (!std::string_view(*variable).starts_with("TERM=")) texts.push_back(*variable);
    }
    texts.push_back("TERM=xterm");
    std::vector<char*> arguments, environment;
    for (size_t i = 0; i < texts.size(); ++i) {
      (i < 3 ? arguments : environment).push_back(texts[i].data());
    }
    arguments.push_back(nullptr);
    environment.push_back(nullptr);
    // The child leads a session, on the terminal as its controlling one, of the size it needs.
    winsize size = {};
    size.ws_col = 80;
    size.ws_row = 24;
    id_ = forkpty(&terminal_, nullptr, nullptr, &size);
    if (id_ == 0) {
      execve(path.c_str(), arguments.data(), environment.data());
      _exit(127);
    }
  }
  ~OnTerminal() {
    HangUp();
    if (Wait(0s) == RUNNING) kill(id_, SIGKILL);
    Wait(30s);
  }

  // False when `text` has not been shown in half a minute.
  bool AwaitScreen(const std::string& text) {
    std::string screen;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (screen.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd output = {terminal_, POLLIN, 0};
      char buffer[4096];
      ssize_t count = 0;
      if (poll(&output, 1, 100) > 0 && (count = read(terminal_, buffer, sizeof buffer)) > 0) {
        screen.append(buffer, count);
      }
    }
    return screen.find(text) != std::string::npos;
  }

  void HangUp() {
    if (terminal_ >= 0) close(std::exchange(terminal_, -1));
  }

  // The exit status, or RUNNING when it has not ended within `time`.
  static constexpr int RUNNING = -1000;
  int Wait(std::chrono::milliseconds time) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    do {
      int status = 0;
      if (exited_ || waitpid(id_, &status, WNOHANG) == id_) {
        if (!exited_) exited_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return *exited_;
      }
      std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return RUNNING;
  }

 private:
  int terminal_ = -1;
  pid_t id_ = -1;
  std::optional<int> exited_;
};

// As when an ssh link drops: the gateway lets the terminal be, and stops as it would on TERM.
TEST(Tarngate, StopsWhenItsTerminalHangsUp) {
  const TempFolder folder;
  WriteFile(folder.Path("tarngate.ini"), LogTo(folder.Path("log")));
  OnTerminal gateway(folder.Path("tarngate.ini"));
  ASSERT_TRUE(gateway.AwaitScreen("ill Server!"));  // Its K is marked apart.
  gateway.HangUp();
  EXPECT_EQ(gateway.Wait(10s), 0);
  EXPECT_THAT(ReadFile(folder.Path("log")), testing::EndsWith("\"Terminate\", \"Success\"\r\n"));
}

using StalledClient = GatewayTest;

TEST_F(StalledClient, DoesNotStopTheOthers) {
  {
    InfobaseMaker book(path_, "Book");
    for (int i = 0; i < 20; ++i) book.Record(std::string(20000, '&'));
    book.Commit();
  }
  Start();
  // Its page is far more than the pipe holds, and it reads only the beginning.
  platform::Pipe stalled = SendRequest(RequestMessage({"/guide/doc"}));
  stalled.ReadMessage();
  stalled.Write(AsBytes("\4\0\0\0\1\0\0\0"sv));
  stalled.ReadMessage();

  const std::string page = Ask("/guide/doc");
  EXPECT_GT(page.size(), 2'000'000u);
  // Had the other waited for it, the gateway would have given it up by now.
  size_t size = gateway::RequestContext::BUFFER_SIZE;
  for (ByteView piece; !(piece = stalled.ReadMessage()).empty();) size += piece.size();
  EXPECT_EQ(size, page.size());
}

}  // namespace
}  // namespace kestrune::test
