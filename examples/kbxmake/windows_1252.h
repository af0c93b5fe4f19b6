// An infobase's text is Windows-1252, and Markdown is UTF-8 with HTML's entities.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kbxmake {

// A character that has no place in Windows-1252, or a byte that is not UTF-8, becomes '?' and is
// counted in `lost`.
std::string ToWindows1252(std::string_view utf8, size_t& lost);

// The UTF-8 of "&#233;", "&#xE9;" or "&eacute;". The names are those of the characters of
// Windows-1252; any other stays as it was written.
std::string DecodeEntity(const std::string& entity);

}  // namespace kbxmake
