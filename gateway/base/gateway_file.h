#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/file.h"

namespace kestrune::gateway {

// The text of an error 101: the file's name, and why the system would not open it, as
// "/srv/a.bmp: the file does not exist". `error` is the system's number.
std::string FileOpenFailure(std::string_view name, int error);

// A regular file with a position: the request log, or a picture that an infobase links to.
class GatewayFile {
 public:
  // The flags of Open. Without any, an existing file is read, and others may do as they like.
  static constexpr uint16_t READ_WRITE = 0x01;
  static constexpr uint16_t CREATE_EMPTY = 0x02;  // An existing file is emptied.
  static constexpr uint16_t CREATE_NEW = 0x04;    // An existing file is a failure.
  static constexpr uint16_t APPEND = 0x08;        // Each write goes to the end.
  static constexpr uint16_t SHARE = 0x10;
  static constexpr uint16_t DENY_WRITING = 0x40;

  struct Information {
    uint64_t size;
    std::filesystem::file_time_type modified;
  };

  // Nothing for a folder, too.
  static std::optional<Information> FileExists(const std::string& path);
  // `pattern`, with each of folder, name and extension that it lacks taken from `path`.
  static std::string MergePath(const std::string& path, const std::string& pattern);
  // Replaces each '?' of the file's name by a random digit, so that no file has the name.
  static std::string FillUniqueName(const std::string& pattern);

  bool Open(const std::string& name, uint16_t flags);
  void OpenOrRaise(const std::string& name, uint16_t flags);
  bool IsOpen() const { return file_.has_value(); }
  void Close() { file_.reset(); }

  // These raise an error when they fail.
  uint64_t Size() const;
  std::string ReadAll(size_t limit);
  void Write(std::string_view text);

 private:
  std::optional<platform::File> file_;
  uint16_t flags_ = 0;
  uint64_t position_ = 0;
};

}  // namespace kestrune::gateway
