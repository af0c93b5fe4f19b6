#pragma once

#include <optional>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/system/support/http_client.h"
#include "tests/system/support/running_program.h"

namespace kestrune::test {

// A configuration that publishes the infobase at `path` as "guide". `options` are further lines of
// [WWW_OPTIONS], and `rest` follows the infobase's own keys.
std::string GuideConfiguration(const std::string& path, const std::string& options = "",
                               const std::string& rest = "");

// tarngate and httpsd, ready to serve the field guide (see sample_infobase.h) at /kbx/guide.
class WebSite {
 public:
  explicit WebSite(const std::string& options = "", const std::string& rest = "");

  int Port() const { return web_server_.Port(); }
  std::string Url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(Port()) + target;
  }
  HttpReply Get(const std::string& target, const std::string& from = "127.0.0.1") const {
    return test::Get(Port(), target, from);
  }
  RunningProgram& Gateway() { return *gateway_; }
  RunningProgram& Server() { return web_server_; }
  // The gateway opens it at the first request.
  std::string InfobasePath() const { return folder_.Path("guide.kbx"); }

  // Kills the gateway, if there is one, and starts another.
  void StartGateway();

 private:
  TempFolder folder_;
  std::optional<RunningProgram> gateway_;
  WebServer web_server_;
};

}  // namespace kestrune::test
