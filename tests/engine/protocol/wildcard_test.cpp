#include "engine/protocol/wildcard.h"

#include <gtest/gtest.h>

namespace kestrune::protocol {
namespace {

struct Case {
  const char* pattern;
  const char* text;
  int result;
};

TEST(Wildcard, TellsAMatchFromTheTwoKindsOfMismatch) {
  const Case cases[] = {{"*", "", 0},         {"**", "a", 0},        {"abc*", "abc", 0},
                        {"a?c", "a*c", 0},    {"*a", "ba", 0},       {"a*b*c", "abxbbxcc", 0},
                        {"*aab", "aaaab", 0}, {"a?c", "ac", -32768}, {"*ab", "xa", -32768},
                        {"*a", "ab", -32768}, {"abc", "abd", -1},    {"abc", "ab", 99},
                        {"ab", "abc", -99},   {"?", "", 63},         {"\xE9", "e", 132},
                        {"a\\*", "a\\b", 0}};
  for (const Case& c : cases) EXPECT_EQ(MatchWildcard(c.pattern, c.text), c.result) << c.pattern;
  EXPECT_EQ(MatchWildcardFolded("A*C", "abc"), 0);
  EXPECT_EQ(MatchWildcardFolded("ABC", "abd"), -33);
}

TEST(Wildcard, InATermCanBeEscaped) {
  const Case cases[] = {{"why\\?", "why?", 0}, {"why\\?", "whyy", '?' - 'y'},
                        {"*\\*", "a*", 0},     {"*\\*", "ab", -32768},
                        {"a\\*", "a", '*'},    {"c:\\d*", "c:\\dos", 0},
                        {"a\\", "a\\", 0}};
  for (const Case& c : cases) EXPECT_EQ(MatchTermPattern(c.pattern, c.text), c.result) << c.pattern;
  EXPECT_FALSE(TermHasWildcard("why\\?"));
  EXPECT_TRUE(TermHasWildcard("why\\??"));
  EXPECT_EQ(TermLiteralPrefix("a\\b\\?c*d"), "a\\b?c");
}

}  // namespace
}  // namespace kestrune::protocol
