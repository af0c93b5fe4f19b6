#include "gateway/base/gateway_error.h"
#include "gateway/base/request.h"
#include "tests/stress/fuzz/fuzz_targets.h"

namespace kestrune::test {
namespace {

Bytes Message(const std::string& path, const std::string& command = "",
              const std::string& form = "") {
  std::string message;
  for (const std::string& variable : std::vector<std::string>{
           "REMOTE_ADDR=127.0.0.1", "REMOTE_NAME=visitor", "SCRIPT_NAME=kbx", "SERVER_NAME=here",
           "PATH_INFO=" + path, "QUERY_STRING=" + command, ""}) {
    message += variable + '\0';
  }
  return ToBytes(message + form);
}

std::vector<Bytes> RequestSeeds() {
  return {Message("/stdobject/logo.gif"),
          Message("/guide/query=barn!20owl/doc/{@4}/hit_headings/words=4/hits_only", "next"),
          Message("/guide/query=*/toc/{1,2,3,4}/depth=2/buttons=textgraphic", "12,34"),
          Message("/guide/object/bitmap/name/file.gif"),
          Message("/guide/doc", "evaluate",
                  "query=a+%22b%22&recwithhits=on&headwithhits=on&wordaroundhits=on&wcount=7")};
}

void RunRequest(ByteView input) try {
  const gateway::Request request = gateway::ParseRequest(AsText(input), {});
  request.OptionSuffix();
  request.Server();
} catch (const gateway::GatewayError&) {
}

}  // namespace

const FuzzTarget REQUEST_TARGET = {"request", RequestSeeds, RunRequest};

}  // namespace kestrune::test
