// The pipe, access checks, sessions, statistics and the log.
#include <filesystem>
#include <regex>
#include <thread>

#include "gateway/base/request_context.h"
#include "gateway/base/request_log.h"
#include "gateway/base/statistics.h"
#include "gateway/resources/texts.h"
#include "gateway/sessions/web_session.h"
#include "tests/gateway/support/gateway_test.h"
#include "tests/support/fake_clock.h"

namespace kestrune::test {
namespace {

using namespace std::literals;
using namespace gateway;
using testing::StartsWith;
using Server = GatewayTest;

// "current/total" of users, infobases, queries, documents, contents, objects, standard objects,
// requests and errors.
std::string Counters() {
  std::string text;
  for (const auto& [current, total] : SnapshotStatistics().counters) {
    // Each pair ends in a space, so an expected prefix such as "0/2 " cannot match 0/20.
    text += std::to_string(current) + "/" + std::to_string(total) + " ";
  }
  return text;
}

TEST_F(Server, AnswersWhatItCannotServeWithText) {
  // The bad alias points at the configuration file itself, which exists but is no infobase, so the
  // lookup succeeds and the opening fails.
  StartWith("[VIREZUDUS]\nKBX1=bad\n[bad]\nPATH=" + folder_.Path("gateway.ini"));
  EXPECT_EQ(Ask("/nothing"),
            "Content-type: text/plain\r\n\r\n"
            "ERROR: (1:0:165:96) Failed to find infobase alias -- nothing\n\n\n");
  // The reply starts with a NUL byte. The s suffix keeps it; as a plain C string the expected
  // prefix would be empty and match any reply.
  EXPECT_THAT(Ask("/bad"), StartsWith("\0Content-type: text/plain\r\n\r\n"
                                      "ERROR: (1:1:165:112) Failed to open infobase -- "s));
  // A long text is not cut short: its last words say what went wrong.
  const std::string alias(200, 'x');
  EXPECT_EQ(Ask("/" + alias),
            "Content-type: text/plain\r\n\r\n"
            "ERROR: (1:0:165:96) Failed to find infobase alias -- " +
                alias + "\n\n\n");
  // In the second message remote_addr comes after the double NUL, where RequestMessage puts the
  // form, so it does not count as a variable.
  for (const std::string_view message : {""sv, "path_info=/\0\0remote_addr=1"sv}) {
    platform::Pipe pipe = SendRequest(message);
    EXPECT_EQ(ReadReply(pipe).text, "Content-type: text/plain\r\n\r\nNo remote_addr was found.\n");
  }
  // Neither waits for more: a message too short for its length word, nor one longer than its
  // length.
  Bytes longer;
  AppendU32(longer, 5);  // "remot"
  AppendBytes(longer, AsBytes(RequestMessage({"/"})));
  for (const Bytes& message : {Bytes{1, 0}, longer}) {
    const auto start = std::chrono::steady_clock::now();
    // Written raw, because SendRequest would put the right length in front.
    platform::Pipe pipe = platform::Pipe::Connect(PIPE_NAME, 30s).value();
    pipe.Write(message);
    EXPECT_EQ(ReadReply(pipe).text, "Content-type: text/plain\r\n\r\nNo remote_addr was found.\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  }
}

TEST_F(Server, IgnoresTheLengthsTopBitAndCutsALongRequest) {
  Start();
  // What is cut off reads as a message that grants access.
  std::string request = RequestMessage({"/"});
  // The padding lands in the form. The 8 bytes added next are a framed grant, length 4 and value
  // 1, and bring the request to 10247 bytes.
  request.resize(10239, 'x');
  request += "\4\0\0\0\1\0\0\0"s;
  Bytes message;
  AppendU32(message, request.size() | 0x80000000);
  AppendBytes(message, AsBytes(request));
  // If the tail stayed in the pipe, it would be taken for the answer to the access check, and the
  // refused visit would get a page too.
  for (const bool granted : {true, false}) {
    platform::Pipe pipe = platform::Pipe::Connect(PIPE_NAME, 30s).value();
    pipe.Write(message);
    EXPECT_EQ(ReadReply(pipe, granted).text.ends_with("</HTML>\n"), granted);
  }
}

TEST_F(Server, HasEveryRequestCheckedAgainstTheListOfItsAlias) {
  const std::string staff = folder_.Path("staff.acl"), all = folder_.Path("all.acl");
  for (const std::string& list : {staff, all}) WriteFile(list, "");
  Start("ACL=" + all + "\n[VIREZUDUS]\nKBX1=guide\nKBX2=open\n[open]\nACL=\nPATH=" + path_,
        "ACL=" + staff);

  EXPECT_EQ(Exchange({.target = "/guide", .granted = false}).text, "");
  // The refusal has to come before the infobase is opened, so nothing is counted yet.
  EXPECT_EQ(SnapshotStatistics()[Statistic::INFOBASES].total, 0u);
  for (const auto& [target, list] : {std::pair{"/", all}, {"/open", ""}, {"/guide/doc", staff}}) {
    EXPECT_EQ(Exchange({target}).access_list, list);
    EXPECT_EQ(Exchange({.target = target, .granted = false}).text, "");
  }
  // guide and open name the same file, which counts once for both.
  EXPECT_EQ(SnapshotStatistics()[Statistic::INFOBASES].total, 1u);
}

TEST_F(Server, KeepsEachVisitorsLastFourQueriesAndCountsThem) {
  Start();
  for (const char* query : {"a/toc", "b", "c", "d", "a", "e"}) Ask("/guide/query="s + query);
  // Six requests name five different queries: the second a finds the first still held, and e
  // pushes one out, which leaves 4 of 5.
  EXPECT_EQ(Counters(), "1/1 1/1 4/5 4/5 0/1 0/0 0/0 6/6 0/0 ");
  for (const char* target : {"/guide/query=b", "/guide/query=a", "/nothing"}) Ask(target);
  Exchange({.target = "/guide/query=a/toc", .address = "10.0.0.2"});
  // The first visitor still holds 4 queries and the second has 1, hence 5. For requests and errors
  // the first number counts from the previous snapshot, so 4/10 follows 6/6, and another call of
  // Counters in between would change it.
  EXPECT_EQ(Counters(), "2/2 1/1 5/7 5/7 1/2 0/0 0/0 4/10 1/1 ");
}

// A second passes at every reading.
class RacingClock : public platform::Clock {
 public:
  RacingClock() : previous_(platform::ReplaceClock(this)) {}
  // Puts back the clock that was displaced, so clocks must go in the reverse order of their
  // making.
  ~RacingClock() { platform::ReplaceClock(previous_); }

  platform::Milliseconds TickCount() override { return std::chrono::seconds(++seconds_); }
  std::time_t Now() override { return FakeClock::START + seconds_; }
  void Sleep(platform::Milliseconds) override {}

 private:
  platform::Clock* previous_;
  std::atomic<int64_t> seconds_ = 0;
};

TEST_F(Server, StopsASearchThatRunsTooLongAndKeepsNothingOfIt) {
  Start();
  const std::string query = "/guide/query=" + std::string(20, 'a') + "*+b*+c*";
  {
    const RacingClock clock;
    EXPECT_EQ(Ask(query), "\0Content-type: text/plain\r\n\r\nERROR: (1:0:165:251) "s +
                              texts::SEARCH_STOPPED + "\n\n\n");
  }
  // The previous clock is back. Had the stopped search left a partial result or its error behind,
  // the same query would meet it here.
  EXPECT_THAT(Ask(query), StartsWith("Content-type: text/html"));
}

TEST_F(Server, RemovesOneIdleSessionAtATimeAndNoneInUse) {
  FakeClock clock;
  Start();
  // A pipe and sessions of the test's own, so that it can sweep them when it likes.
  const Configuration configuration = ReadGatewayIni(folder_.Path("gateway.ini"));
  SessionList sessions;
  platform::PipeServer server = platform::PipeServer::Listen("test").value();
  const auto visit = [&](const char* address, const std::function<void()>& meanwhile) {
    platform::Pipe pipe = platform::Pipe::Connect("test", 30s).value();
    // Declared after the pipe, so it is joined before the pipe closes, and the session is idle by
    // the time visit returns.
    const std::jthread worker([&] {
      RequestContext context;
      context.Connect(server);
      sessions.Serve(context, ParseRequest(RequestMessage({"/guide/doc", "", address}), {}),
                     configuration);
    });
    pipe.ReadMessage();  // The access check: the session is in use until it is answered.
    meanwhile();
    pipe.Write(AsBytes("\4\0\0\0\1\0\0\0"sv));
  };
  const auto users_after = [&](platform::Milliseconds pause) {
    clock.Advance(pause);
    sessions.RemoveIdleSession(600s);
    return SnapshotStatistics()[Statistic::USERS].current;
  };

  // An hour passes while the session waits for its answer, far beyond the limit of 600 seconds,
  // yet it must stay.
  visit("10.0.0.1", [&] { EXPECT_EQ(users_after(1h), 1u); });
  visit("10.0.0.2", [] {});
  // Exactly 600 seconds is not yet too long. The first session began 4200 seconds ago, so idle
  // time has to count from the end of its use.
  EXPECT_EQ(users_after(600s), 2u);
  EXPECT_EQ(users_after(1ms), 1u);
  // Both sessions are overdue since the extra millisecond, but a sweep takes one, so the second
  // goes without the clock moving.
  EXPECT_EQ(users_after(0ms), 0u);
  EXPECT_THAT(Counters(), StartsWith("0/2 0/1 0/2 0/2 "));
}

class Log : public GatewayTest {
 protected:
  void StartLogging(const std::string& keys) {
    Start("", "[WWW_LOG]\nLOG=YES\nLOGFILE=" + log_ + "\n" + keys);
  }

  // With '|' between the fields, and without the times.
  static std::string Lines(const std::string& path) {
    // A dot does not match a line break, so each line is matched by itself, and one of another
    // shape stays as it is and shows up in the comparison.
    const std::regex line(
        R"re("(.*)", "\d\d/\d\d/\d\d \d\d:\d\d:\d\d", "(.*)", "(.*)", "(.*)", "(.*)"\r\n)re");
    return std::regex_replace(ReadFile(path), line, "$1|$2|$3|$4|$5\n");
  }

  const std::string log_ = folder_.Path("requests.txt");
};

TEST_F(Log, HasALineForEachEvent) {
  // The log must be appended to, so this line has to survive the start.
  WriteFile(log_, "earlier\n");
  StartLogging("QUERY=YES\nDOC=YES\nTOC=YES\nOBJECT=YES\nSTDOBJECT=YES");
  // The query decodes to "a", a carriage return, a line feed and b. The log doubles the quotes and
  // turns both breaks into spaces, which keeps the event on one line.
  for (const char* target : {"/", "/guide", "/guide/query=%22a%22%0D%0Ab?querydlg",
                             "/guide/doc/{@6}?popup=1", "/guide/toc/{@1}?expandbranch={@2}",
                             "/guide/object/bitmap/flag", "/stdobject/note.gif", "/nothing"}) {
    Ask(target);
  }
  Exchange({.target = "/", .granted = false});
  // Long fields are cut: the address from 40 characters to 36 and the query from 300 to 256.
  Exchange({.target = "/guide/query=" + std::string(300, '+') + "?evaluate",
            .address = std::string(40, '1')});
  Stop();
  EXPECT_EQ(Lines(log_), R"(earlier
SYSTEM|SERVER|System|Initialize|Success
10.0.0.1|KBXLIST|System|List|*
10.0.0.1|guide|DOC|Informatio|*
10.0.0.1|guide|Query|Execute|""a""  b
10.0.0.1|guide|Query|Dialog|
10.0.0.1|guide|Query|Search|""a""  b
10.0.0.1|guide|Query|Execute|*
10.0.0.1|guide|DOC|popup=1|{@6}
10.0.0.1|guide|DOC|Read|{@6}
10.0.0.1|guide|TOC|expandbran|{@2}
10.0.0.1|guide|TOC|Read|{@1}
10.0.0.1|guide|Object|Read|bitmap
10.0.0.1||StdObject|Read|note.gif
ERROR||Error||(1:0:165:96) Failed to find infobase alias -- nothing
)" + std::string(36, '1') + "|guide|Query|Execute|" +
                             std::string(256, ' ') + "\nSYSTEM|SERVER|System|Terminate|Success\n");
}

TEST_F(Log, IsCycledToANameOfEightDigits) {
  StartLogging("");
  CycleRequestLog();
  // Leaves no line, since DOC is not switched on here.
  Ask("/guide/doc");
  Ask("/");
  // This cycle follows the first at once and must still find a name of its own, or the earlier
  // file would be lost.
  CycleRequestLog();
  EXPECT_EQ(Lines(log_), "");

  std::vector<std::string> old;
  for (const auto& file : std::filesystem::directory_iterator(folder_.Path())) {
    if (std::regex_match(file.path().filename().string(), std::regex(R"(\d{8}\.log)"))) {
      old.push_back(Lines(file.path()));
    }
  }
  EXPECT_THAT(old, testing::UnorderedElementsAre("SYSTEM|SERVER|System|Initialize|Success\n",
                                                 "10.0.0.1|KBXLIST|System|List|*\n"));
}

}  // namespace
}  // namespace kestrune::test
