// The seam through which a test makes any read or change of a file fail, or be the last.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system/bytes.h"

namespace kestrune::platform {

struct FileOperation {
  enum class Kind { CREATE, WRITE, RESIZE, FLUSH, FLUSH_FOLDER, REMOVE, READ };
  static bool Changes(Kind kind) { return kind != Kind::READ; }

  Kind kind;
  const std::string& path;
  uint64_t offset = 0;  // Of a read or a write; the new size of a resize.
  ByteView data = {};
};

class FileCalls {
 public:
  // Asked before each operation. A change that is not allowed fails as on a full disk, a read as
  // on a disk that cannot be read.
  virtual bool Allow(const FileOperation& operation) = 0;

 protected:
  ~FileCalls() = default;
};

// Null allows everything. Answers the previous one.
FileCalls* ReplaceFileCalls(FileCalls* calls);

}  // namespace kestrune::platform
