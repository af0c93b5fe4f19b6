/*
 * Feeds short marked texts to a ContentScanner and checks the words, values and headings it
 * reports, then lets the same scanner drive the phrase matchers. Content turns the marks into
 * stored bytes, Scan passes these on in chunks between Begin and Finish, and the sink is either a
 * Transcript, compared as a string, or a matcher, asked at the end whether it is satisfied. The
 * last test compares both matchers with a plain search through all placements.
 */
#include "engine/manager/content/content_scanner.h"

#include <algorithm>
#include <map>
#include <random>

#include "engine/manager/language/pictures.h"
#include "engine/manager/query/phrase_matchers.h"
#include "engine/protocol/query_node.h"
#include "tests/engine/manager/language/english_store.h"

namespace kestrune::test {
namespace {

using namespace engine;
using namespace protocol;
using namespace std::string_literals;

// Items are named by letters: t the whole text, f and g plain fields, and these.
ItemIndexing IndexingOf(uint32_t item) {
  static const std::map<uint32_t, ItemIndexing> ITEMS = {
      {'n', {VALUE_TEXT, INDEX_SEPARATE}},
      {'j', {VALUE_TEXT, INDEX_SEPARATE | INDEX_NO_WORDS | INDEX_VALUE}},
      {'w', {VALUE_TEXT, INDEX_WHOLE_TEXT}},
      {'v', {VALUE_TEXT, INDEX_NO_WORDS | INDEX_VALUE}},
      {'i', {VALUE_INTEGER, 0}},
      {'r', {VALUE_NUMBER, 0}},
      {'d', {VALUE_DATE, 0}},
      {'h', {VALUE_TIME, 0}}};
  return ITEMS.contains(item) ? ITEMS.at(item) : ItemIndexing{};
}

// "<f" begins the range of item f and ">f" ends it; '#' is the heading toggle.
Bytes Content(std::string_view marked) {
  Bytes content;
  for (size_t i = 0; i < marked.size(); ++i) {
    if (marked[i] == '<' || marked[i] == '>') {
      // The letter behind the mark becomes the item id and is then skipped, so a mark needs a
      // letter after it. The marks and '#' cannot stand for themselves in a test text.
      AppendIdItem(content, TAG_ITEM_RANGE, marked[i] == '<' ? RANGE_BEGIN : RANGE_END,
                   marked[i + 1]);
      ++i;
    } else {
      content.push_back(marked[i] == '#' ? 0 : marked[i]);
    }
  }
  return content;
}

// Writes "items:word", "item=value" and "#heading", each followed by '|'.
struct Transcript : ContentSink {
  ItemIndexing EnterField(uint32_t item) override { return IndexingOf(item); }
  // Called once for each item around the word, innermost first, and then EndWord closes the entry:
  // c inside g inside f gives "gft:c|".
  void AddWord(uint32_t item) override { text += static_cast<char>(item); }
  void EndWord() override { text += ":" + std::string(Word()) + "|"; }
  // Long and number values look the same in the transcript, so it does not show which of the two
  // calls was made.
  void AddLongValue(uint32_t item, int32_t value) override { AddNumberValue(item, value); }
  void AddNumberValue(uint32_t item, double value) override {
    text += static_cast<char>(item) + ("=" + testing::PrintToString(std::llround(value))) + "|";
  }
  void AddText(std::string_view heading) override { text += "#" + std::string(heading) + "|"; }
  Bytes DatePictureOf(uint32_t) override { return date_picture; }

  Bytes date_picture;
  std::string text;
};

class Scanning : public EnglishStore {
 protected:
  void Scan(ContentScanner& scanner, std::string_view marked, size_t chunk) {
    const Bytes content = Content(marked);
    // One scanner serves many texts in ExpectReports, so Begin must clear what an earlier text
    // left open, such as an unclosed field.
    scanner.Begin();
    for (size_t at = 0; at < content.size(); at += chunk) {
      scanner.Feed(ByteView(content).subspan(at, std::min(chunk, content.size() - at)));
    }
    scanner.Finish();
  }

  void ExpectReports(const std::vector<std::pair<std::string, std::string>>& cases,
                     uint16_t format = 16) {
    Transcript sink;
    sink.date_picture = CompileDatePicture(language_, "d/m/y");
    ContentScanner scanner(sink, language_, dictionary_.Model(), 't', format);
    for (const auto& [marked, expected] : cases) {
      // Chunks of one byte part all items and words, so a difference between the sizes shows state
      // lost between two calls of Feed.
      for (const size_t chunk : {1, 7, 100000}) {
        sink.text.clear();
        Scan(scanner, marked, chunk);
        EXPECT_EQ(sink.text, expected) << marked << " in chunks of " << chunk;
      }
    }
  }

  // The term "!" is a punctuation node.
  template <typename Matcher>
  bool Holds(std::string_view marked, const std::vector<std::string>& terms, uint32_t distance,
             uint32_t item = 't') {
    std::vector<PhraseNode> nodes;
    for (const std::string& term : terms) {
      // The nodes are in postfix order: the terms a, b, c become a, b, AND, c, AND.
      nodes.push_back({term == "!" ? QN_ALL : QN_WORD, item, term});
      if (nodes.size() > 1) nodes.push_back({QN_AND, 0, {}});
    }
    const Phrase phrase(nodes, language_);
    Matcher matcher(phrase, distance, IndexingOf);
    ContentScanner scanner(matcher, language_, dictionary_.Model(), 't', 16);
    // Has to be set before the scan, or a punctuation term would have no reports to match.
    scanner.ReportSingleCharacters(phrase.HasPunctuation());
    Scan(scanner, marked, 5);
    return matcher.Satisfied();
  }
};

std::string Repeat(std::string_view text, size_t count) {
  std::string repeated;
  while (count-- > 0) repeated += text;
  return repeated;
}

// A hyphen joins after a digit, as in 3-d, but parts well-known, and a final dot is dropped from
// U.S.A. An item inside a word does not split it. 130 letters become words of 127 and 3. Some
// literals are written in pieces because a hex escape would take a following c, d or e as another
// digit.
TEST_F(Scanning, CutsWordsByTheWordRule) {
  ExpectReports({{"Don't, U.S.A. 1,000.5 'x'", "t:don't|t:u.s.a|t:1,000.5|t:x|"},
                 {"well-known 3-d -4 .5 \xC9T\xC9", "t:well|t:known|t:3-d|t:-4|t:.5|t:\xE9t\xE9|"},
                 {"a\tb\x0E"
                  "c\x05"
                  "d\x01"
                  "e",
                  "t:a|t:b|t:cde|"},
                 {"bo\x14\x01\x01\x01ld \x16\x05\x80\x03url", "t:bold|"},
                 {"a\x10\x00\x01\x00"s
                  "b\x10\x00\x04"s
                  "f",
                  "t:ab|"},
                 {std::string(130, 'x'), "t:" + std::string(127, 'x') + "|t:xxx|"},
                 {Repeat("it's a ", 500), Repeat("t:it's|t:a|", 500)}});
}

// A separate field such as n hides its words from the items outside it: c in g in n gives gn,
// without f or t. Nested ranges of one item count as one, but each needs its own end.
TEST_F(Scanning, ReportsAWordUnderTheItemsAroundIt) {
  ExpectReports({{"a<fb<gc>fd>ge>g", "t:a|ft:b|gft:c|gt:d|t:e|"},
                 {"<fa<nb<gc>g>nd", "ft:a|n:b|gn:c|ft:d|"},
                 {"<f<fa>fb>fc", "ft:a|ft:b|t:c|"},
                 {"a<j The Top >jb", "t:a|j:the top|t:b|"},
                 {"<f<wNew York", "w:new|w:york|ft:new york|"},
                 {Repeat("<f", 100000) + "a", "ft:a|"}});
  // With format 15 the words of v are reported one by one, although its indexing has
  // INDEX_NO_WORDS.
  ExpectReports({{"<vA b>v", "v:a|v:b|"}}, 15);
}

TEST_F(Scanning, CollectsTheTextOfAValueOnceAndWhole) {
  // With "ee ff" behind it this is longer than 128 characters. The first 128 end just after ddd:
  // 100 + 1 + 20 + 1 + 2 + 1 + 3.
  const std::string long_text = std::string(100, 'a') + " " + std::string(20, 'b') + " cc ddd e";
  // The time 0:01 has its minute in the second byte, 1 * 256. The date is year * 65536 + month *
  // 256 + day: 1995 * 65536 + 7 * 256 + 3 = 130746115. In the third case i collects 1, 2 and 3 as
  // 123, since f adds to the value around it and the separate n does not.
  ExpectReports({{"<i-12>i<r2e3>r<h0:01>h", "t:-12|i=-12|t:2e3|r=2000|t:0|t:01|h=256|"},
                 {"<d3/7/95>d<dsoon>d", "t:3|t:7|t:95|d=130746115|t:soon|"},
                 {"<i1<f2>f<n9>n3>i", "t:1|ft:2|n:9|t:3|i=123|"},
                 {"<j" + long_text + "ee ff>j", "j:" + long_text.substr(0, 128) + "|"},
                 {"<j" + std::string(120, 'a') + ">j", "j:" + std::string(120, 'a') + "|"}});
}

// The heading comes after its words, without spaces at its ends and without the text of a separate
// field. A heading of spaces alone is not reported.
TEST_F(Scanning, ReportsAHeadingWhetherOrNotItIsClosed) {
  ExpectReports({{"#Why? #Body", "t:why|#Why?|t:body|"},
                 {"a#Open\t", "t:a|t:open|#Open|"},
                 {"#A <fB>f<nx>n#", "t:a|ft:b|n:x|#A B|"},
                 {"# #", ""}});
}

TEST_F(Scanning, MatchesPhrasesWithinTheirItem) {
  // The note is a separate field, so its word does not come between New and york.
  EXPECT_TRUE(Holds<PhraseMatcher>("x New<nnote>n, york", {"NEW", "y*k"}, 1));
  // The distance counts words of item f, and x lies outside it.
  EXPECT_TRUE(Holds<PhraseMatcher>("<fa>f x <fb>f", {"a", "b"}, 1, 'f'));
  // A term may hold several words, each ended by a zero; here c matches the second.
  EXPECT_TRUE(Holds<PhraseMatcher>("a c", {"a", "b\0c\0"s}, 1));
  EXPECT_TRUE(Holds<PhraseMatcher>("a ! b", {"a", "!", "b"}, 1));
  EXPECT_FALSE(Holds<PhraseMatcher>("a ; b !", {"a", "!", "b"}, 1));
  // The backslash makes the question mark an ordinary character, no wildcard.
  EXPECT_TRUE(Holds<PhraseMatcher>("<jWhy?>j", {"why\\?"}, 1, 'j'));
  EXPECT_FALSE(Holds<PhraseMatcher>("<jWhys>j", {"why\\?"}, 1, 'j'));
  // The text lacks the first of the eleven terms, and the phrase is still expected to hold.
  EXPECT_TRUE(Holds<PhraseMatcher>("b c d e f g h i j k",
                                   {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}, 1));
}

// The scanner looks ahead for the first word's letters, and its buffer is refilled every 1024
// bytes.
TEST_F(Scanning, FindsAPhraseAtAnyPlaceButNotInsideOtherWords) {
  // These lengths move the start of Here from byte 881 to 1040, across the refill at 1024. The
  // words behind it make even the shortest text longer than 1024 bytes.
  for (size_t length = 880; length < 1040; ++length) {
    const std::string front = Repeat("there is no ", 90).substr(0, length);
    const std::string back = Repeat(" so", 60);
    ASSERT_TRUE(Holds<PhraseMatcher>(front + " Here, is" + back, {"here", "is"}, 1)) << length;
    // Neither there nor o'here may count as here, and the last here is sixty words away from the
    // final is.
    ASSERT_FALSE(Holds<PhraseMatcher>(front + " o'here is here" + back + " is", {"here", "is"}, 1))
        << length;
  }
}

// Whether terms[k..] can be given different words, all within `span` of each other.
bool CanPlace(const std::string& words, const std::vector<std::string>& terms, size_t span,
              bool ordered, std::vector<size_t> places = {}) {
  // The span is tested when all terms have a place, which is slow but leaves no room for a clever
  // mistake.
  if (places.size() == terms.size())
    return std::ranges::max(places) - std::ranges::min(places) <= span;
  const std::string& term = terms[places.size()];
  // An ordered search goes on from the last place, which the count below then passes over as
  // taken.
  for (size_t at = ordered && !places.empty() ? places.back() : 0; at < words.size(); ++at) {
    if (std::ranges::count(places, at) || (term != "?" && term[0] != words[at])) continue;
    places.push_back(at);
    if (CanPlace(words, terms, span, ordered, places)) return true;
    places.pop_back();
  }
  return false;
}

TEST_F(Scanning, MatchesPhrasesAsAnExhaustiveSearchDoes) {
  // The fixed seed gives the same rounds in each run.
  std::mt19937 random(4);
  for (int round = 0; round < 3000; ++round) {
    std::string words(random() % 9, ' '), text;
    for (char& word : words) text += {word = "abcd"[random() % 4], ' '};
    std::vector<std::string> terms(1 + random() % 4);
    for (std::string& term : terms) term = "abc?"[random() % 4];
    const uint32_t distance = 1 + random() % 5;
    // Terms side by side already span one less than their number, so a smaller distance is raised
    // to that: four terms at distance 1 get a reach of 3.
    const size_t reach = std::max<size_t>(distance, terms.size() - 1);
    SCOPED_TRACE(text + testing::PrintToString(terms) + std::to_string(distance));
    ASSERT_EQ(Holds<PhraseMatcher>(text, terms, distance), CanPlace(words, terms, reach, true));
    // Here the limit is one less and the order is free. Two terms at distance 3 may lie 2 apart;
    // at distance 1 the span is 0, which two different words cannot meet. The reach is at least 1,
    // so the subtraction cannot wrap.
    ASSERT_EQ(Holds<ProximityMatcher>(text, terms, distance),
              CanPlace(words, terms, reach - 1, false));
  }
}

}  // namespace
}  // namespace kestrune::test
