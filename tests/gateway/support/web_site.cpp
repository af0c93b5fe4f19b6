#include "tests/gateway/support/web_site.h"

#include <stdexcept>

#include "tests/gateway/support/sample_infobase.h"

namespace kestrune::test {
namespace {

// Answers the configuration's path.
std::string Publish(const TempFolder& folder, const std::string& options, const std::string& rest) {
  MakeFieldGuide(folder.Path("guide.kbx"));
  const std::string path = folder.Path("the gateway.ini");
  WriteFile(path, GuideConfiguration(folder.Path("guide.kbx"), options, rest));
  return path;
}

}  // namespace

std::string GuideConfiguration(const std::string& path, const std::string& options,
                               const std::string& rest) {
  return "[WWW_OPTIONS]\n" + options + "\nHTTPBROWSER=browser\n[VIREZUDUS]\nKBX1=guide\n" +
         "[guide]\nPATH=" + path + "\nTITLE=A Field Guide\n" + rest + "\n";
}

WebSite::WebSite(const std::string& options, const std::string& rest)
    : gateway_("tarngate", {"-c", Publish(folder_, options, rest)}) {
  if (!gateway_.AwaitOutput("is running\n")) {
    throw std::runtime_error("tarngate did not start: " + gateway_.Output());
  }
}

}  // namespace kestrune::test
