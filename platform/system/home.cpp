#include "platform/system/home.h"

#include <cstdlib>
#include <filesystem>

namespace kestrune::platform {
namespace {

namespace fs = std::filesystem;

fs::path PathVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

fs::path ChooseHome() {
  if (const fs::path home = PathVariable("KESTRUNE_HOME"); !home.empty()) return home;
  if (const fs::path state = PathVariable("XDG_STATE_HOME"); !state.empty()) {
    return state / "kestrune";
  }
  return PathVariable("HOME") / ".local/state/kestrune";
}

}  // namespace

std::string InHome(std::string_view name) {
  std::error_code ignored;  // Whoever uses the path will learn what is wrong with it.
  const fs::path home = fs::absolute(ChooseHome(), ignored);
  fs::create_directories(home, ignored);
  return home / name;
}

}  // namespace kestrune::platform
