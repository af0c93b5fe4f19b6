#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrune::platform {

// What a launcher asks of the system.
class LaunchContext {
 public:
  // The flag of a system that can run the server.
  static constexpr uint32_t NT_FLAG = 0x4000;
  // Below this, the result of a start is an error code.
  static constexpr int STARTED = 32;

  // While the context lives, later launchers of that name and home have a previous instance.
  static std::unique_ptr<LaunchContext> Open(const std::string& name);

  virtual ~LaunchContext() = default;
  virtual bool HasPreviousInstance() const = 0;
  virtual uint32_t SystemFlags() const = 0;
  virtual std::string CurrentFolder() const = 0;
  // Starts the program (see Program::Locate) without a shell, and does not wait for it.
  virtual int Start(const std::string& path, const std::vector<std::string>& arguments) = 0;
};

}  // namespace kestrune::platform
