// The seam through which a test makes any change to a file fail, or be the last.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system/bytes.h"

namespace kestrune::platform {

struct FileOperation {
  enum class Kind { CREATE, WRITE, RESIZE, FLUSH, FLUSH_FOLDER, REMOVE };

  Kind kind;
  const std::string& path;
  uint64_t offset = 0;  // Of a write; the new size of a resize.
  ByteView data = {};
};

class FileCalls {
 public:
  // Asked before each operation. One that is not allowed fails as on a full disk.
  virtual bool Allow(const FileOperation& operation) = 0;

 protected:
  ~FileCalls() = default;
};

// Null allows everything. Answers the previous one.
FileCalls* ReplaceFileCalls(FileCalls* calls);

}  // namespace kestrune::platform
