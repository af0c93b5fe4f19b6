#include "platform/services/launch_context.h"

#include <algorithm>
#include <filesystem>

#include "platform/services/program.h"
#include "platform/system/instance_lock.h"
#include "platform/system/process.h"

namespace kestrune::platform {
namespace {

class HostContext : public LaunchContext {
 public:
  explicit HostContext(const std::string& name)
      : lock_(InstanceLock::Take(name)), is_second_(!lock_ && InstanceLock::IsHeldElsewhere()) {}

  bool HasPreviousInstance() const override { return is_second_; }
  // Wherever this code runs, so does the server.
  uint32_t SystemFlags() const override { return NT_FLAG; }

  std::string CurrentFolder() const override {
    std::error_code gone;
    const std::string folder = std::filesystem::current_path(gone);
    return gone ? "." : folder;
  }

  int Start(const std::string& path, const std::vector<std::string>& arguments) override {
    if (Program::Start(Program::Locate(path), arguments)) return STARTED;
    // The host has higher error codes too, which must not pass for a start.
    return std::min(LastSystemError(), STARTED - 1);
  }

 private:
  std::optional<InstanceLock> lock_;
  bool is_second_;
};

}  // namespace

std::unique_ptr<LaunchContext> LaunchContext::Open(const std::string& name) {
  return std::make_unique<HostContext>(name);
}

}  // namespace kestrune::platform
