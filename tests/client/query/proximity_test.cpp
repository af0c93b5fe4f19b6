// What the manual promises of a phrase with a distance, on the real engine.
#include "tests/client/support/client_test.h"

namespace kestrune::test {
namespace {

using Proximity = ClientTest;

TEST_F(Proximity, CountsTheWordsBetweenAsTheManualSays) {
  const char* texts[] = {"son man",         "son x man", "son x x man", "son x x x man",
                         "son x x x x man", "man son",   "man x x son", "man x x x son"};
  std::vector<uint32_t> ids;
  for (const char* text : texts) ids.push_back(Append(text).parts[0]);
  Reopen();
  // "/3": in this order, at most three words between; "@3": either order, at most two between.
  const std::pair<const char*, std::string> cases[] = {
      {"\"son man\"/3", "11110000"},
      {"\"son man\"@3", "11100110"},
      {"\"man son\"@3", "11100110"},
  };
  for (const auto& [query, expected] : cases) {
    SetHandle* found = Search(query);
    std::string matched(std::size(texts), '0');
    for (uint32_t i = 0; i < Kbx_GetRecordCount(found); ++i) {
      RecordId id;
      Must(Kbx_GetRecordID(found, i, &id));
      matched.at(std::ranges::find(ids, id.parts[0]) - ids.begin()) = '1';
    }
    EXPECT_EQ(matched, expected) << query;
  }
}

}  // namespace
}  // namespace kestrune::test
