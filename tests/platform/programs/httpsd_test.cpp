// The real httpsd, with the test in the place of the gateway.
#include <gmock/gmock.h>
#include <poll.h>
#include <sys/socket.h>

#include <future>

#include "platform/system/pipe.h"
#include "tests/system/support/http_client.h"
#include "tests/system/support/running_program.h"

namespace kestrune::test {
namespace {

using namespace std::string_literals;
using testing::HasSubstr;

// The first message of a reply is the path of an access list, ended by a zero; the zero alone
// names none. The s suffix matters, since a plain literal would make an empty string.
const std::string NO_LIST = "\0"s;
// The head takes 27 bytes, so a cut at 30 falls inside the <HTML> tag and a cut at 33 right after
// it.
const std::string PAGE = "Content-type: text/html\r\n\r\n<HTML></HTML>\n";

// Each test has an httpsd of its own. A gateway exists only while Exchange runs, so a request made
// outside it that gets as far as the gateway is answered with 503.
class HttpsdTest : public testing::Test {
 protected:
  // Whatever a test sent, the server must still be able to end with status 0.
  ~HttpsdTest() override { EXPECT_EQ(server_.Stop(), 0) << server_.Output(); }

  // Lets `browse` make one request, and answers it with the given pipe messages.
  HttpReply Exchange(const std::function<HttpReply()>& browse,
                     const std::vector<std::string>& messages) {
    // The pipe must be listening before the request starts, or httpsd would find no gateway. The
    // request runs on another thread because it blocks until this one has answered it.
    auto gateway = platform::PipeServer::Listen("kestrune.wgx").value();
    auto reply = std::async(std::launch::async, browse);
    auto pipe = gateway.Accept(std::chrono::seconds(30)).value();
    received_ = AsText(pipe.ReadMessage());
    for (const std::string& message : messages) pipe.Write(AsBytes(message));
    // The reply ends with the disconnection, so it has to come before the wait for the browser's
    // result.
    pipe.Disconnect();
    return reply.get();
  }

  HttpReply Exchange(const std::vector<std::string>& messages,
                     const std::string& from = "127.0.0.1") {
    return Exchange([&] { return Get(port_, "/kbx/book", from); }, messages);
  }

  WebServer server_;
  // Declared after server_, which has to exist before it can be asked for its port.
  const int port_ = server_.Port();
  // The latest request as the gateway got it: a 32-bit length, then the data.
  std::string received_;
};

TEST_F(HttpsdTest, PassesARequestAsVariablesAndABody) {
  HttpReply reply = Exchange(
      [&] {
        return Post(port_, "/kbx/my%20book/query=a%2Bb%25/doc/%7B@1%7D/%00%2F?x=%7B", "query=%E9");
      },
      {NO_LIST, PAGE.substr(0, 30), PAGE.substr(30)});

  // In the path, %20, %7B and %7D are decoded, while %2B, %25, %00 and %2F stay as they were sent.
  // A zero ends each variable, a second zero ends them all, and the body follows untouched.
  const std::string data = "request_method=POST\0remote_addr=127.0.0.1\0server_name=localhost:"s +
                           std::to_string(port_) +
                           "\0script_name=kbx\0path_info=/my book/query=a%2Bb%25/doc/{@1}/%00%2F\0"
                           "query_string=x={\0\0query=%E9"s;
  // The length does not count its own four bytes.
  EXPECT_EQ(LoadU32(AsBytes(received_), 0), data.size());
  EXPECT_EQ(received_.substr(4), data);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.headers["content-type"], "text/html; charset=windows-1252");
  EXPECT_EQ(reply.headers["x-content-type-options"], "nosniff");
  EXPECT_EQ(reply.body, "<HTML></HTML>\n");
}

// The status depends on the text of the reply. An error that comes after part of a page still
// gives 500, so the status cannot have been sent along with the page's first bytes. The page cut
// after <HTML> gives 503 although the pipe is closed in the usual way.
TEST_F(HttpsdTest, GivesEachKindOfReplyItsStatus) {
  const std::string failure = "Content-type: text/plain\r\n\r\nERROR: (1:0:165:96) ";
  const struct {
    std::vector<std::string> messages;
    int status;
  } cases[] = {
      {{NO_LIST, "Location: http://host/kbx/\r\n\r\n"}, 302},
      {{NO_LIST, failure + "Failed to find infobase alias -- book\n"}, 404},
      {{NO_LIST, NO_LIST, failure + "Failed to open infobase -- \n"}, 500},
      {{NO_LIST, PAGE.substr(0, 33) + NO_LIST, failure + "in the middle of a page\n"}, 500},
      {{NO_LIST, "Content-type: text/plain\r\n\r\nError: unknown DOC command\n"}, 500},
      {{NO_LIST, "Content-type: text/plain\r\n\r\nOBJECT: ole\n"}, 200},
      {{NO_LIST, PAGE.substr(0, 33)}, 503},  // The gateway died.
      {{}, 503},
  };
  for (const auto& [messages, status] : cases) {
    EXPECT_EQ(Exchange(messages).status, status) << testing::PrintToString(messages);
  }
}

TEST_F(HttpsdTest, AnswersWhatNeverReachesTheGateway) {
  EXPECT_EQ(Get(port_, "/").headers["location"], "/kbx/");
  EXPECT_EQ(Get(port_, "/etc/passwd").status, 404);
  // The one request here that gets as far as looking for a gateway.
  EXPECT_EQ(Get(port_, "/kbx/").status, 503);
  EXPECT_EQ(Get(port_, "/kbx/" + std::string(10200, 'x')).status, 414);
  EXPECT_EQ(Post(port_, "/kbx/", std::string(100'000, 'x')).status, 413);
  EXPECT_EQ(SendRaw(port_, "PUT /kbx/ HTTP/1.0\r\n\r\n").status, 405);
  EXPECT_EQ(SendRaw(port_, "GET /kbx/ HTTP/1.0\r\nHost: a\"><b\r\n\r\n").status, 400);
  // What is not HTTP at all, or a length longer than any body.
  EXPECT_EQ(SendRaw(port_, "HELLO\r\n\r\n").status, 400);
  EXPECT_EQ(SendRaw(port_, "\r\nHELLO THERE\r\n\r\n").status, 400);
  // Twenty-three nines do not fit in 64 bits, whose largest number has 20 digits. The length must
  // be refused rather than wrap round to a smaller one.
  EXPECT_EQ(SendRaw(port_, "POST /kbx/ HTTP/1.1\r\nHost: a\r\nContent-Length: " +
                               std::string(23, '9') + "\r\n\r\n")
                .status,
            400);
}

// Where two programs in a row disagree on a body's length, the second may take the rest of a body
// for a new request. The last case has a single length and gets past this check.
TEST_F(HttpsdTest, RefusesALengthThatAProxyCouldReadOtherwise) {
  const std::string head = "POST /kbx/ HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n";
  EXPECT_EQ(SendRaw(port_, head + "Content-Length: 0\r\n\r\nhello").status, 400);
  EXPECT_EQ(SendRaw(port_, head + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n").status, 400);
  EXPECT_EQ(SendRaw(port_, head + "\r\nhello").status, 503);  // There is no gateway.
}

// Others are served while one address holds all the connections that it may, or sends slowly.
TEST_F(HttpsdTest, LeavesRoomForOthersAndAnswersSlowRequests) {
  const std::string line = "GET /kbx/ HTTP/1.1\r\n";
  // Kept alive, it is idle between its requests: the next head's time begins with its first byte.
  const platform::Descriptor kept = ConnectTo(port_);
  const std::string first = line + "Host: a\r\n\r\n";
  send(kept.Number(), first.data(), first.size(), MSG_NOSIGNAL);
  EXPECT_EQ(ReadReply(kept).status, 503);  // There is no gateway.
  std::vector<platform::Descriptor> held;
  for (int i = 0; i < 900; ++i) held.push_back(ConnectTo(port_, "127.0.0.2"));
  // Without a Host line this is no valid HTTP/1.1 request, so the 503 is for the full share of
  // connections and not for the missing gateway.
  EXPECT_EQ(SendRaw(port_, line + "\r\n", "127.0.0.2").status, 503);
  EXPECT_EQ(SendRaw(port_, line + "Host: a\r\n\r\n", "127.0.0.3").status, 503);  // No gateway.
  held.clear();

  const auto start = std::chrono::steady_clock::now();
  const platform::Descriptor slow = ConnectTo(port_, "127.0.0.2");
  send(slow.Number(), line.data(), line.size(), MSG_NOSIGNAL);
  pollfd answer = {slow.Number(), POLLIN, 0};
  // Sends another header line after each second without an answer, and never the blank line that
  // would end the head. The steady progress must not extend the time allowed. The count of 20 ends
  // the loop if no answer comes.
  for (int i = 0; i < 20 && poll(&answer, 1, 1000) == 0; ++i) {
    send(slow.Number(), "X: y\r\n", 6, MSG_NOSIGNAL);
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(ReadReply(slow).status, 408);
  EXPECT_GT(waited, std::chrono::seconds(9));
  EXPECT_LT(waited, std::chrono::seconds(12));

  // By now this connection has been idle for over nine seconds, yet it gets the 503 of a complete
  // request and not a 408.
  const std::string last = line + "Host: a\r\nConnection: close\r\n\r\n";
  send(kept.Number(), last.data(), last.size(), MSG_NOSIGNAL);
  EXPECT_EQ(ReadReply(kept).status, 503);
}

TEST_F(HttpsdTest, RulesOnAnAccessListByItsFirstMatch) {
  const TempFolder folder;
  const std::string list = folder.Path("list.acl");
  // Sends the list's path where the other tests send NO_LIST.
  const auto status_from = [&](const std::string& address) {
    return Exchange({list + NO_LIST, PAGE}, address).status;
  };
  // The list does not exist yet, and one that cannot be read lets nobody in.
  EXPECT_EQ(status_from("127.0.0.1"), 403);
  EXPECT_THAT(server_.Output(), HasSubstr("cannot be read"));

  WriteFile(list, "# Rules\r\ndeny 127.0.1.128/25\nALLOW\t127.0.1.0/24 # The rest.\nallow ::1\n");
  EXPECT_EQ(status_from("127.0.1.127"), 200);
  EXPECT_EQ(status_from("127.0.1.128"), 403);
  EXPECT_EQ(status_from("127.0.2.1"), 403);

  // A prefix of 33 bits is impossible for IPv4. The bad line spoils the whole list, or the rule
  // after it would let the address in.
  WriteFile(list, "deny 127.0.1.1/33\nallow 0.0.0.0/0\n");
  EXPECT_EQ(status_from("127.0.1.127"), 403);
}

TEST_F(HttpsdTest, ExplainsAPortInUse) {
  const TempFolder other_home;
  // env sets the variables for this program alone. With a home of its own, the second server
  // clashes with the first over the port.
  RunningProgram second("/usr/bin/env",
                        {"KESTRUNE_HOME=" + other_home.Path(), "PORT=" + std::to_string(port_),
                         platform::Program::PathOfSibling("httpsd")});
  EXPECT_EQ(second.Wait(), 1);
  EXPECT_THAT(second.Output(), HasSubstr("the port is in use"));
}

}  // namespace
}  // namespace kestrune::test
