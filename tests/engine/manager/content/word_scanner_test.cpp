#include "engine/manager/content/word_scanner.h"

#include "tests/engine/manager/language/english_store.h"

namespace kestrune::test {
namespace {

using engine::WordScanner;
using namespace std::string_literals;

class WordScanning : public EnglishStore {
 protected:
  // Item 9 is separate.
  WordScanner ScannerOf(std::string_view text) const {
    return {dictionary_.Model().Rule(), [](uint32_t item) { return item == 9; }, AsBytes(text)};
  }
};

TEST_F(WordScanning, StopsAtWordsAndAtWhatCountsAsOne) {
  const std::string note = "\x15\x0A\x00one \x16\x04\x01\x0Btwo\x0B\x0B"s;
  const std::string range = "\x10\x00\x01\x09top \x10\x01\x01\x08\x10\x01\x01\x09"s;
  const std::string link_end = "\x16\x00\x00"s;
  const std::string cut_short = "\x14\x0E\x09xy";
  const std::string text =
      " It's,\x08\x14\x01\x01\x01so\x10\x00\x01\x08\t"s + note + range + link_end + "x" + cut_short;
  std::vector<std::string> words;
  WordScanner scanner = ScannerOf(text);
  for (scanner.SkipToWord(); !scanner.AtEnd(); scanner.NextWord())
    words.emplace_back(AsText(scanner.Unit()));
  EXPECT_EQ(words,
            (std::vector<std::string>{"It's", "so", "\t", note, range, link_end, "x", cut_short}));
}

TEST_F(WordScanning, ComparesWholeWordsAndWhatLiesBetween) {
  WordScanner a = ScannerOf("one  ,two");
  WordScanner b = ScannerOf("one ;twofold");
  EXPECT_TRUE(a.CompareWords(b));
  for (WordScanner* scanner : {&a, &b}) {
    scanner->SeekTo(3);
    scanner->Mark();
    scanner->NextWord();
  }
  EXPECT_FALSE(a.CompareWords(b));
  EXPECT_FALSE(a.PassedEqual(b));
  a.SkipCommonStart(b);
  EXPECT_EQ(AsText(a.Passed()), " ,");
  EXPECT_EQ(AsText(b.Passed()), ";");
  a.NextWord();
  EXPECT_FALSE(a.CompareWords(a));
}

}  // namespace
}  // namespace kestrune::test
