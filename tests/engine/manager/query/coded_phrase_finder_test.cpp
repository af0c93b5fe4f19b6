// The search of stored codes against the full scan of the expanded text, record by record, over
// text that has every form of word, every kind of byte and tokens between them.
#include "engine/manager/query/coded_phrase_finder.h"

#include <random>
#include <string>
#include <vector>

#include "engine/manager/content/code_stream.h"
#include "engine/manager/content/content_scanner.h"
#include "engine/manager/content/record_reader.h"
#include "engine/manager/content/record_writer.h"
#include "engine/manager/query/phrase_matchers.h"
#include "engine/protocol/query_node.h"
#include "tests/engine/manager/language/english_store.h"

namespace kestrune::test {
namespace {

using namespace engine;
using namespace std::string_literals;
using Verdict = CodedPhraseFinder::Verdict;

constexpr uint32_t TEXT_ITEM = 't';
constexpr int RECORDS = 4000;

class CodedPhrase : public EnglishStore {
 protected:
  std::string Word() { return std::string(dictionary_.WordOfCode(1 + random_() % 60)); }

  std::string Piece() {
    const std::string word = Word();
    written_.push_back(word);
    const std::string capitalised = language_.ToUpper(word.substr(0, 1)) + word.substr(1);
    const std::string pieces[] = {" " + word,
                                  " " + word,
                                  " " + word,
                                  word,
                                  " " + language_.ToUpper(word),
                                  " " + capitalised,
                                  " " + word + "x",
                                  " x" + word,
                                  " " + word.substr(0, 1) + language_.ToUpper(word.substr(1)),
                                  " t" + language_.ToUpper(word),
                                  " (" + word,
                                  "'s",
                                  ", ",
                                  ".5",
                                  "-",
                                  "-4",
                                  "'",
                                  " 3.",
                                  std::string(random_() % 130, 'x'),
                                  "\t",
                                  "\x0E",
                                  "\x05",
                                  "\x00"s,
                                  "\xC9t\xE9",
                                  std::string(1, static_cast<char>(32 + random_() % 224))};
    return pieces[random_() % std::size(pieces)];
  }

  // Mostly plain text, so that most records are judged from their codes.
  std::string RandomText() {
    written_.clear();
    std::string text;
    const bool plain = random_() % 4 != 0;
    for (size_t pieces = random_() % 40; pieces-- > 0;) {
      std::string piece = Piece();
      if (plain && std::ranges::any_of(piece, [](char c) { return c >= 0 && c < ' '; })) {
        piece = " " + Word();
      }
      text += piece;
    }
    return text;
  }

  BlockAddress Write(const std::string& text) {
    writer_.Open(store_);
    writer_.Encode(AsBytes(text));
    return writer_.Finish();
  }

  bool FullScanHolds(BlockAddress address, const Phrase& phrase) {
    PhraseMatcher matcher(phrase, phrase.WordCount() - 1, [](uint32_t) { return ItemIndexing{}; });
    ContentScanner scanner(matcher, language_, dictionary_.Model(), TEXT_ITEM, 16);
    matcher.Reset();
    reader_.Open(store_, address);
    scanner.Scan(reader_);
    return matcher.Satisfied();
  }

  Verdict Judge(BlockAddress address, const Phrase& phrase) {
    std::optional<CodedPhraseFinder> finder = CodedPhraseFinder::For(
        phrase, static_cast<uint32_t>(phrase.WordCount() - 1), TEXT_ITEM, dictionary_, language_);
    EXPECT_TRUE(finder);
    reader_.Open(store_, address);
    return finder->Judge(reader_.Codes());
  }

  std::mt19937 random_{181};
  std::vector<std::string> written_;  // The words that the pieces of the last text were made of.
  RecordWriter writer_{dictionary_, language_};
  RecordReader reader_{dictionary_, language_};
};

TEST_F(CodedPhrase, FindsWhatTheFullScanFinds) {
  int judged = 0, held = 0;
  for (int record = 0; record < RECORDS; ++record) {
    const std::string text = RandomText();
    const BlockAddress address = Write(text);
    // Half the phrases are words that the text was made of, in their order.
    std::vector<std::string> words(1 + random_() % 3);
    const size_t from = random_() % (written_.size() + 1);
    const bool written = random_() % 2 == 0 && from + words.size() <= written_.size();
    std::vector<PhraseNode> nodes;
    for (size_t i = 0; i < words.size(); ++i) {
      words[i] = i > 0 && random_() % 8 == 0 ? "x*" : written ? written_[from + i] : Word();
      nodes.push_back({protocol::QN_WORD, TEXT_ITEM, words[i]});
      if (nodes.size() > 1) nodes.push_back({protocol::QN_AND, 0, {}});
    }
    const Phrase phrase(nodes, language_);
    const Verdict verdict = Judge(address, phrase);
    if (verdict == Verdict::UNDECIDED) continue;
    ++judged;
    const bool holds = FullScanHolds(address, phrase);
    held += holds;
    ASSERT_EQ(verdict == Verdict::HOLDS, holds)
        << testing::PrintToString(text) << testing::PrintToString(words);
  }
  EXPECT_GT(judged, RECORDS / 2) << judged;
  EXPECT_GT(held, RECORDS / 20);
}

// Cases that the random text seldom makes.
TEST_F(CodedPhrase, JudgesWordsAsTheScanPartsThem) {
  struct Case {
    std::string text, phrase;
    Verdict verdict;
  } cases[] = {
      {"of the people", "of the", Verdict::HOLDS},
      {"Of The people", "of the", Verdict::HOLDS},
      {"OF THE people", "of the", Verdict::HOLDS},
      {"oF tHe people", "of the", Verdict::HOLDS},  // Mixed case is stored letter by letter.
      {"of, the people", "of the", Verdict::HOLDS},
      {"of them", "of the", Verdict::LACKS},
      {"soft theme", "of the", Verdict::LACKS},
      {"(of) the", "of the", Verdict::HOLDS},
      {"of\xE9 the", "of the", Verdict::LACKS},
      {"of the", "of the", Verdict::HOLDS},
      {"the of", "of the", Verdict::LACKS},
      {"of of the", "of the", Verdict::HOLDS},
      {"it came to pass", "came to pass", Verdict::HOLDS},
      {"it came to the pass", "came to pass", Verdict::LACKS},
      {"of israel's sons", "of israel", Verdict::LACKS},
      {"Pharaoh's house", "pharaoh's house", Verdict::HOLDS},
      {"And Aaron and Moses", "aaron and", Verdict::HOLDS},
      {"And Aaron, and Moses", "aaron and", Verdict::HOLDS},
      // A word outside the dictionary is spelled letter by letter.
      {"zork and", "zork and", Verdict::HOLDS},
      {"the Zork AND", "zork and", Verdict::HOLDS},
      {"a zork, and", "zork and", Verdict::HOLDS},
      {"zork-and", "zork and", Verdict::HOLDS},
      {"zork zorks and", "zork and", Verdict::LACKS},
      {"thezork and", "zork and", Verdict::LACKS},
      {"zork.and", "zork and", Verdict::LACKS},
      {"zork'and", "zork and", Verdict::LACKS},
      {"zork the", "zork and", Verdict::LACKS},
      {std::string(120, 'o') + " of the", "of the", Verdict::HOLDS},
      {std::string(120, 'o') + "f the", "of the", Verdict::LACKS},
      // What stands before a word is looked for so far back only.
      {std::string(200, ',') + " of the", "of the", Verdict::HOLDS},
      {std::string(300, ',') + " of the", "of the", Verdict::UNDECIDED},
      {"of\x0Ethe", "of the", Verdict::UNDECIDED},  // A token: left to the full scan.
      // A comma or a point parts words before a blank or the end, not between letters or digits.
      {"said, unto them", "said unto", Verdict::HOLDS},
      {"said. Unto them", "said unto", Verdict::HOLDS},
      {"said.Unto them", "said unto", Verdict::LACKS},
      {"said,unto them", "said unto", Verdict::LACKS},
      {"said,5 unto", "said unto", Verdict::LACKS},
      {"of israel.", "of israel", Verdict::HOLDS},
      {"of israel, and", "of israel", Verdict::HOLDS},
      {"of israel.s", "of israel", Verdict::LACKS},
      {"of israel,5", "of israel", Verdict::LACKS},
      {"of the.", "of the", Verdict::HOLDS},
      {"of the.,", "of the", Verdict::HOLDS},
      {"the lord. And", "the lord", Verdict::HOLDS},
      // The full scan cuts a word after 127 bytes, and the rest begins another.
      {"all him" + std::string(122, 'x') + "myon", "on", Verdict::UNDECIDED},
      {std::string(127, 'x') + "on", "on", Verdict::UNDECIDED},
      {std::string(126, 'x') + "on", "on", Verdict::LACKS},
      // More codes than are held at once are left to the full scan, unless the phrase comes first.
      {" the " + std::string(size_t{1} << 20, 'x'), "of the", Verdict::UNDECIDED},
      {"of the " + std::string(size_t{1} << 20, 'x'), "of the", Verdict::HOLDS},
  };
  for (const Case& test : cases) {
    std::vector<PhraseNode> nodes;
    std::vector<std::string> words;
    for (size_t at = 0; at < test.phrase.size();) {
      const size_t end = std::min(test.phrase.find(' ', at), test.phrase.size());
      words.push_back(test.phrase.substr(at, end - at));
      at = end + 1;
    }
    for (const std::string& word : words) {
      nodes.push_back({protocol::QN_WORD, TEXT_ITEM, word});
      if (nodes.size() > 1) nodes.push_back({protocol::QN_AND, 0, {}});
    }
    const Phrase phrase(nodes, language_);
    const BlockAddress address = Write(test.text);
    EXPECT_EQ(Judge(address, phrase), test.verdict) << test.text;
    if (test.verdict != Verdict::UNDECIDED) {
      EXPECT_EQ(FullScanHolds(address, phrase), test.verdict == Verdict::HOLDS) << test.text;
    }
  }
}

// Records that the writer does not make but a reader must take as written: the reader holds markers
// for the next dictionary word, so letters on either side of them are one word.
TEST_F(CodedPhrase, JoinsLettersOnBothSidesOfMarkers) {
  const TextModel& model = dictionary_.Model();
  const auto literals = [&](std::string_view text) {
    std::vector<uint16_t> codes;
    for (const char c : text) codes.push_back(model.LiteralCode(static_cast<uint8_t>(c)));
    return codes;
  };
  const uint16_t toggle = 0, of = *dictionary_.CodeOfWord("of");
  const uint16_t capitalised = model.LiteralCode(MARKER_CAPITALISED);
  struct Case {
    std::vector<uint16_t> after_of;
    Verdict verdict;
  };
  const auto then = [](std::vector<uint16_t> codes, std::initializer_list<uint16_t> more) {
    codes.insert(codes.end(), more);
    return codes;
  };
  const std::vector<uint16_t> ab = literals(" ab"), cd = literals("cd");
  const Case cases[] = {
      {then(ab, {capitalised, cd[0], cd[1]}), Verdict::LACKS},  // " of abCd" reads " of abcd".
      {then(ab, {capitalised, toggle, of}), Verdict::HOLDS},    // " of ab Of"
      {then(ab, {capitalised}), Verdict::HOLDS},                // Markers with nothing to mark.
  };
  PhraseNode nodes[] = {{protocol::QN_WORD, TEXT_ITEM, "of"},
                        {protocol::QN_WORD, TEXT_ITEM, "ab"},
                        {protocol::QN_AND, 0, {}}};
  const Phrase phrase(nodes, language_);
  for (const Case& test : cases) {
    CodeStream codes;
    codes.OpenForWriting(store_);
    codes.WriteCode(toggle);
    codes.WriteCode(of);
    codes.WriteCode(toggle);
    codes.WriteCodes(test.after_of);
    const BlockAddress address = codes.Flush();
    EXPECT_EQ(FullScanHolds(address, phrase), test.verdict == Verdict::HOLDS);
    EXPECT_NE(Judge(address, phrase),
              test.verdict == Verdict::HOLDS ? Verdict::LACKS : Verdict::HOLDS);
  }
}

}  // namespace
}  // namespace kestrune::test
