#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrune::platform {

// `text` for a terminal: UTF-8 without control characters other than the line feed. The system's
// texts are Windows-1252 but paths are the host's, so what is UTF-8 already stays as it is.
std::string ShownText(std::string_view text);

// Breaks at line feeds, and at blanks so that no line is longer than `width`.
std::vector<std::string> WrapText(std::string_view text, size_t width);

}  // namespace kestrune::platform
