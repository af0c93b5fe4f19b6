// Texts on their way into and out of request blocks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "engine/protocol/method_block.h"
#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {

// A null text is an empty one.
inline std::string_view TextArgument(const char* text) { return text ? text : ""; }

// Throws "impossible argument" for a name that does not fit `size` bytes with its NUL.
inline std::string_view NameArgument(const char* name, size_t size = protocol::NAME_SIZE) {
  const std::string_view text = TextArgument(name);
  if (text.size() >= size) Throw(IMPOSSIBLE_ARGUMENT);
  return text;
}

// What a required pointer points to. Throws "impossible argument" for null.
template <typename Value>
Value& Required(Value* pointer) {
  if (!pointer) Throw(IMPOSSIBLE_ARGUMENT);
  return *pointer;
}

// Fills a caller's buffer of `size` bytes, if there is one, cutting the text to fit.
inline void CopyText(std::string_view text, char* buffer, size_t size = protocol::NAME_SIZE) {
  if (buffer) buffer[text.copy(buffer, std::min(text.size(), size - 1))] = '\0';
}

}  // namespace kestrune::engine
