#pragma once

#include <string>

#include "engine/storage/support/errmsg.h"

namespace kestrune::test {

// What `action` raises, as "message.site"; "none" if it returns.
template <typename Action>
std::string RaiseOf(Action&& action) {
  if (engine::ResultOf(action) == 0) return "none";
  const std::string_view text = engine::LastErrorText();
  const size_t start = text.find(' ') + 1;
  return std::string(text.substr(start, text.find(':') - start));
}

}  // namespace kestrune::test

#define EXPECT_RAISES(statement, expected) \
  EXPECT_EQ(kestrune::test::RaiseOf([&] { statement; }), expected)
