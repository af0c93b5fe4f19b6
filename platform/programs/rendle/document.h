#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::viewer {

// The plain text of a small infobase, such as the manual.
class Document {
 public:
  // Throws std::runtime_error when it cannot be read.
  explicit Document(const std::string& path);

  // From the record with that jump destination up to the next heading that is not below it.
  std::optional<std::string> TextOfTopic(std::string_view destination) const;

 private:
  struct Record {
    std::string text;
    std::vector<std::string> destinations;
    std::optional<uint32_t> heading_depth;
  };

  static int OnContent(void* record, int code, uintptr_t value1, uintptr_t value2);

  std::vector<Record> records_;
};

}  // namespace kestrune::viewer
