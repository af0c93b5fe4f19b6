/*
 * Checks the conversion between the code page and UTF-8.
 */
#include "platform/system/code_page.h"

#include <gtest/gtest.h>

namespace kestrune::platform {
namespace {

TEST(CodePage, ConvertsEveryByteBothWaysAndCountsWhatHasNoPlace) {
  EXPECT_EQ(ToUtf8("\x80 \xE9 \x93\x94 \x9F"), "€ é “” Ÿ");
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  size_t lost = 0;
  EXPECT_EQ(FromUtf8(ToUtf8(all), &lost), all);
  EXPECT_EQ(lost, 0u);

  // Two characters without a place, an invalid pair and a cut-off sequence give one question mark
  // each, so four are lost.
  EXPECT_EQ(FromUtf8("Ω😀 \xC0\xAF \xE2\x82", &lost), "?? ? ?");
  EXPECT_EQ(lost, 4u);
}

}  // namespace
}  // namespace kestrune::platform
