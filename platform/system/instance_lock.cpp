#include "platform/system/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/system/home.h"

namespace kestrune::platform {

Descriptor OpenPrivateFolder() {
  const std::string path = InHome("sockets");
  const auto open_folder = [&] {
    return Descriptor(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  };
  if (Descriptor folder = open_folder()) return folder;
  mkdir(path.c_str(), S_IRWXU);
  return open_folder();
}

std::optional<InstanceLock> InstanceLock::Take(std::string_view name) {
  const Descriptor folder = OpenPrivateFolder();
  if (!folder || fchmod(folder.Number(), S_IRWXU) != 0) return std::nullopt;
  const std::string file_name = std::string(name) + ".lock";
  Descriptor file(openat(folder.Number(), file_name.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC,
                         S_IRUSR | S_IWUSR));
  if (!file || flock(file.Number(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
  return InstanceLock(std::move(file));
}

bool InstanceLock::IsHeldElsewhere() { return errno == EWOULDBLOCK; }

}  // namespace kestrune::platform
