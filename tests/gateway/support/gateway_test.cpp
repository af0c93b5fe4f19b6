/*
 * Plays the web server to a gateway that runs in the test's own process. An exchange builds the
 * request message, sends it over the gateway's pipe, answers the access check and gathers the
 * reply until an empty piece ends it. The fixture writes the configuration and starts the gateway
 * from it, stopping an earlier one first.
 */
#include "tests/gateway/support/gateway_test.h"

#include "gateway/base/request_context.h"
#include "gateway/server/gateway.h"
#include "platform/system/ascii.h"
#include "platform/system/file.h"
#include "tests/gateway/support/web_site.h"

namespace kestrune::test {
namespace {

using namespace std::literals;

// The length word and the data go out in a single write, as one message.
void WriteFramed(platform::Pipe& pipe, std::string_view data) {
  Bytes message;
  AppendU32(message, data.size());
  AppendBytes(message, AsBytes(data));
  pipe.Write(message);
}

}  // namespace

std::string RequestMessage(const Visit& visit) {
  std::string_view command = visit.target;
  const std::string path(TakeUntil(command, '?'));
  // A NUL ends each variable and a second one ends them all, with the form behind. The s suffixes
  // keep these NULs in the strings.
  return "remote_addr=" + visit.address + "\0server_name=host\0script_name=kbx\0path_info="s +
         path + "\0query_string="s + std::string(command) + "\0\0"s + visit.form;
}

platform::Pipe SendRequest(std::string_view message) {
  platform::Pipe pipe = platform::Pipe::Connect(gateway::PIPE_NAME, 30s).value();
  WriteFramed(pipe, message);
  return pipe;
}

PipeReply ReadReply(platform::Pipe& pipe, bool granted) {
  PipeReply reply = {std::string(TextInField(pipe.ReadMessage())), ""};
  // The answer is needed even for a refusal, since the rest of the reply is read only after it.
  WriteFramed(pipe, granted ? "\1\0\0\0"sv : "\0\0\0\0"sv);
  for (ByteView piece; !(piece = pipe.ReadMessage()).empty();) {
    EXPECT_LE(piece.size(), 10240u);
    reply.text += AsText(piece);
  }
  return reply;
}

PipeReply Exchange(const Visit& visit) {
  platform::Pipe pipe = SendRequest(RequestMessage(visit));
  return ReadReply(pipe, visit.granted);
}

std::string HtmlPage(const std::string& title, const std::string& body) {
  return "Content-type: text/html\r\n\r\n<!DOCTYPE HTML SYSTEM \"html.dtd\">\n<HTML><HEAD><TITLE>" +
         title + "</TITLE></HEAD>\n<BODY>\n" + body + "</BODY></HTML>\n";
}

std::string RedirectionTo(const std::string& target) {
  return "Location: http://host/kbx" + target + "\r\n\r\n";
}

std::string BodyOf(const std::string& reply) {
  const size_t start = reply.find("<BODY>\n");
  if (start == reply.npos) return reply;
  // 7 is the length of "<BODY>\n", line feed included.
  return reply.substr(start + 7, reply.rfind("</BODY>") - start - 7);
}

void GatewayTest::Start(const std::string& options, const std::string& rest) {
  StartWith(GuideConfiguration(path_, options, rest));
}

void GatewayTest::StartWith(const std::string& configuration) {
  Stop();
  if (!platform::FileExists(path_)) MakeFieldGuide(path_);
  const std::string arguments[] = {"-c", folder_.Path("gateway.ini")};
  WriteFile(arguments[1], configuration);
  running_ = gateway::StartGateway(arguments);
  if (!running_) throw std::runtime_error("the gateway did not start");
}

void GatewayTest::Stop() {
  // Clearing the flag first lets the destructor call Stop again after a test has done so.
  if (std::exchange(running_, false)) gateway::ShutDownGateway();
}

}  // namespace kestrune::test
