// Texts in buffers of a fixed size.
#pragma once

#include <kbx.h>

#include <array>
#include <string_view>

namespace kestrune::client {

using NameBuffer = std::array<char, KBX_NAME_SIZE>;

// Copies as much of `text` as fits `size` bytes with its NUL.
inline void CopyText(std::string_view text, char* buffer, size_t size = KBX_NAME_SIZE) {
  buffer[text.copy(buffer, size - 1)] = '\0';
}

inline NameBuffer MakeName(std::string_view text) {
  NameBuffer name;
  CopyText(text, name.data());
  return name;
}

}  // namespace kestrune::client
