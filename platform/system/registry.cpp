#include "platform/system/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/descriptor.h"
#include "platform/system/home.h"
#include "platform/system/profile.h"

namespace kestrune::platform {
namespace {

constexpr char REGISTRY_FILE[] = "registry.ini";

}  // namespace

RegistryKey::RegistryKey(RegistryRoot root, std::string_view path)
    : section_(root == RegistryRoot::LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE\\"
                                                   : "HKEY_CLASSES_ROOT\\") {
  section_ += path;
}

bool RegistryKey::Exists() const {
  const auto registry = Profile::Load(REGISTRY_FILE);
  return registry && registry->HasSection(section_);
}

std::optional<std::string> RegistryKey::Read(std::string_view subkey) const {
  const auto registry = Profile::Load(REGISTRY_FILE);
  return registry ? registry->Get(section_, subkey) : std::nullopt;
}

bool RegistryKey::Write(std::string_view subkey, std::string_view value) const {
  // The file is replaced, so it is its folder that is locked against a second writer.
  const Descriptor home(open(InHome(".").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!home || TEMP_FAILURE_RETRY(flock(home.Number(), LOCK_EX)) != 0) return false;

  auto registry = Profile::Load(REGISTRY_FILE);
  return registry && registry->Set(section_, subkey, value) && registry->Save(REGISTRY_FILE);
}

}  // namespace kestrune::platform
