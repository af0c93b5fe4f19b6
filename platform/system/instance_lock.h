#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/system/descriptor.h"

namespace kestrune::platform {

// A name that one process of a home holds at a time. It is free again when that process ends.
class InstanceLock {
 public:
  // Nothing when the lock cannot be had; IsHeldElsewhere() then says whether that is the reason.
  static std::optional<InstanceLock> Take(std::string_view name);
  static bool IsHeldElsewhere();

 private:
  explicit InstanceLock(Descriptor file) : file_(std::move(file)) {}

  Descriptor file_;
};

// Opens the home's folder of sockets and locks, which only its owner and root may enter.
Descriptor OpenPrivateFolder();

}  // namespace kestrune::platform
