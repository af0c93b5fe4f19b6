// The gateway inside the test's process, with the test in the web server's place.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/system/pipe.h"
#include "tests/gateway/support/sample_infobase.h"
#include "tests/support/temp_folder.h"

namespace kestrune::test {

struct Visit {
  std::string target;  // What follows "/kbx".
  std::string form = "";
  std::string address = "10.0.0.1";
  bool granted = true;
};

struct PipeReply {
  std::string access_list;  // The one that the gateway asked about.
  std::string text;
};

// The message that a web server on the host "host" sends for a visit.
std::string RequestMessage(const Visit& visit);
// A connection on which `message` has been sent.
platform::Pipe SendRequest(std::string_view message);
// Answers the access check, and reads to the end.
PipeReply ReadReply(platform::Pipe& pipe, bool granted = true);

PipeReply Exchange(const Visit& visit);
inline std::string Ask(const std::string& target) { return Exchange({target}).text; }

// A whole reply that is an HTML page.
std::string HtmlPage(const std::string& title, const std::string& body);
// A whole reply that redirects to `target` under "/kbx".
std::string RedirectionTo(const std::string& target);
// What stands between the body's tags.
std::string BodyOf(const std::string& reply);

class GatewayTest : public testing::Test {
 protected:
  ~GatewayTest() override { Stop(); }

  // Publishes `path_` as "guide": the field guide, unless the test has made another infobase
  // there. The arguments are as for GuideConfiguration.
  void Start(const std::string& options = "", const std::string& rest = "");
  void StartWith(const std::string& configuration);
  void Stop();

  TempFolder folder_;
  const std::string path_ = folder_.Path("guide.kbx");

 private:
  bool running_ = false;
};

}  // namespace kestrune::test
