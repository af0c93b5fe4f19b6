// Steps that take something from the front of a text, for the readers of pictures and values.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/system/ascii.h"

namespace kestrune::engine {

template <typename Test>
std::string_view TakeWhile(std::string_view& text, Test test) {
  const std::string_view taken(text.begin(), std::ranges::find_if_not(text, test));
  text.remove_prefix(taken.size());
  return taken;
}

template <typename Test>
std::string_view TakeUpTo(std::string_view& text, Test test) {
  return TakeWhile(text, [test](char c) { return !test(c); });
}

inline bool TakePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

inline char TakeCharacter(std::string_view& text) {
  const char c = text.front();
  text.remove_prefix(1);
  return c;
}

// The value of a run of digits, at most INT32_MAX; 0 when there is none.
inline int32_t TakeNumber(std::string_view& text) {
  int64_t number = 0;
  for (const char digit : TakeWhile(text, IsAsciiDigit)) {
    number = std::min<int64_t>(number * 10 + (digit - '0'), INT32_MAX);
  }
  return static_cast<int32_t>(number);
}

}  // namespace kestrune::engine
