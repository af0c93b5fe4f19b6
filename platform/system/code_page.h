// Text is Windows-1252 inside the system. These convert it where it meets UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrune::platform {

bool IsUtf8(std::string_view text);

std::string ToUtf8(std::string_view text);

// A character that has no place in the code page, or a byte that is not UTF-8, becomes '?' and is
// counted in `*lost`.
std::string FromUtf8(std::string_view text, size_t* lost = nullptr);

}  // namespace kestrune::platform
