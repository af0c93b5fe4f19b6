/*
 * Lays out the field guide and its configuration in a temporary folder, then starts the gateway on
 * them. Both must be on disk before StartGateway runs, which returns once the program has printed
 * that it is running.
 */
#include "tests/gateway/support/web_site.h"

#include <stdexcept>

#include "tests/gateway/support/sample_infobase.h"

namespace kestrune::test {
namespace {

constexpr char CONFIGURATION[] = "the gateway.ini";

}  // namespace

std::string GuideConfiguration(const std::string& path, const std::string& options,
                               const std::string& rest) {
  return "[WWW_OPTIONS]\n" + options + "\nHTTPBROWSER=browser\n[VIREZUDUS]\nKBX1=guide\n" +
         "[guide]\nPATH=" + path + "\nTITLE=A Field Guide\n" + rest + "\n";
}

WebSite::WebSite(const std::string& options, const std::string& rest) {
  MakeFieldGuide(InfobasePath());
  WriteFile(folder_.Path(CONFIGURATION), GuideConfiguration(InfobasePath(), options, rest));
  StartGateway();
}

void WebSite::StartGateway() {
  // On a restart, emplace destroys the program it holds before it starts the next.
  gateway_.emplace("tarngate", std::vector<std::string>{"-c", folder_.Path(CONFIGURATION)});
  if (!gateway_->AwaitOutput("is running\n")) {
    throw std::runtime_error("tarngate did not start: " + gateway_->Output());
  }
}

}  // namespace kestrune::test
