#include "platform/system/descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace kestrune::platform {

Descriptor::~Descriptor() {
  // The failure that led here stays the thread's last error.
  const int error = errno;
  Close();
  errno = error;
}

bool Descriptor::Close() { return !*this || close(std::exchange(number_, NONE)) == 0; }

}  // namespace kestrune::platform
