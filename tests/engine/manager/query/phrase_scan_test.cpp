// Phrases over a text that the dictionary stores in many ways, against a plain model of its words;
// and a phrase scan that another connection's commit disturbs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/manager/support/requests.h"
#include "tests/support/english_words.h"

namespace kestrune::test {
namespace {

using namespace protocol;

using Words = std::vector<std::string>;

constexpr size_t RECORD_COUNT = 400;
constexpr size_t MAX_TOKENS = 30;
constexpr size_t DRAWN_PHRASES = 80;

// Frequent words in every case, words that take in an apostrophe, a point or a hyphen, words longer
// than the dictionary's, and words that it does not know.
constexpr const char* TOKENS[] = {"the",
                                  "of",
                                  "and",
                                  "The",
                                  "THE",
                                  "tHe",
                                  "Of",
                                  "AND",
                                  "lord",
                                  "Lord",
                                  "lord's",
                                  "LORD'S",
                                  "unto",
                                  "Unto",
                                  "said",
                                  "3.14",
                                  "e.g",
                                  "a-4",
                                  "of-the",
                                  "well-known",
                                  "incomprehensibilities",
                                  "Incomprehensibilities",
                                  "israel",
                                  "zyx",
                                  "it",
                                  "came",
                                  "to",
                                  "pass",
                                  "son",
                                  "sons",
                                  "o'er",
                                  "'the",
                                  "the'"};
constexpr const char* SEPARATORS[] = {" ", " ", " ", " ", ", ", ". ", "; ", " (", ") ", "  ", ":"};

class PhraseScan : public testing::Test {
 protected:
  PhraseScan() {
    const RecordPath* after = nullptr;
    RecordPath path;
    for (size_t i = 0; i < RECORD_COUNT; ++i) {
      std::string text;
      for (size_t token = random_() % MAX_TOKENS; token-- > 0;) {
        text += SEPARATORS[random_() % std::size(SEPARATORS)];
        text += TOKENS[random_() % std::size(TOKENS)];
      }
      path = book_.AddRecord(after, text);
      after = &path;
      texts_.push_back(EnglishWords(text));
      paths_.push_back(path);
    }
    text_item_ = WholeTextItem(book_);
  }

  Query PhraseQuery(const Words& phrase) const {
    Query query;
    for (const std::string& word : phrase) {
      query.push_back({QN_WORD, text_item_, word});
      if (query.size() > 1) query.push_back({QN_AND});
    }
    query.push_back({QN_PHRASE, static_cast<uint32_t>(query.size()) << 16});
    return query;
  }

  size_t Found(const Words& phrase) const { return Find(book_, PhraseQuery(phrase)).size(); }

  // The last record for which `wanted` holds.
  size_t LastWith(const std::function<bool(const Words&)>& wanted) const {
    const auto last = std::ranges::find_if(texts_.rbegin(), texts_.rend(), wanted);
    EXPECT_NE(last, texts_.rend());
    return static_cast<size_t>(texts_.rend() - last - 1);
  }

  size_t Scanned(const Words& phrase) const {
    return std::ranges::count_if(
        texts_, [&](const Words& words) { return !std::ranges::search(words, phrase).empty(); });
  }

  // Runs of two or three words of the text, and some that are not.
  std::vector<Words> SomePhrases() {
    std::vector<Words> phrases = {{"of", "the"},
                                  {"the", "lord"},
                                  {"lord's", "the"},
                                  {"the", "the"},
                                  {"incomprehensibilities", "of"},
                                  {"and", "it", "came", "to", "pass"}};
    while (phrases.size() < DRAWN_PHRASES) {
      const Words& words = texts_[random_() % texts_.size()];
      const size_t length = 2 + random_() % 2;
      if (words.size() < length) continue;
      const auto start =
          words.begin() + static_cast<ptrdiff_t>(random_() % (words.size() - length + 1));
      phrases.emplace_back(start, start + static_cast<ptrdiff_t>(length));
    }
    return phrases;
  }

  std::mt19937 random_{167};
  TestEngine engine_;
  Infobase book_ = engine_.Create("book.kbx");
  std::vector<Words> texts_;
  std::vector<RecordPath> paths_;
  uint32_t text_item_ = 0;
};

TEST_F(PhraseScan, FindsTheRecordsThatAScanOfTheirWordsFinds) {
  const std::vector<Words> phrases = SomePhrases();
  const auto check = [&](const char* stage) {
    SCOPED_TRACE(stage);
    for (const Words& phrase : phrases) {
      EXPECT_EQ(Found(phrase), Scanned(phrase)) << testing::PrintToString(phrase);
    }
  };
  check("in memory");
  book_.Commit();
  book_.Close();
  book_ = engine_.Open("book.kbx");
  check("in the file");

  // Records changed since the commit lie in the layer above the file, among those that do not.
  for (size_t i = 0; i < RECORD_COUNT; i += 7) {
    const std::string text = i % 2 ? "of the lord" : "the";
    book_.RewriteRecord(paths_[i], text);
    texts_[i] = EnglishWords(text);
  }
  check("changed over the file");
}

// The scan is under way when another connection changes two of the last records: the one gains the
// phrase, the other loses it. The scan agrees with what its connection sees afterwards, and a
// connection that opens the file anew sees the change.
TEST_F(PhraseScan, StaysWithWhatItsConnectionSeesThoughAnotherCommitsDuringTheScan) {
  const Words phrase = {"of", "the"};
  const auto holds = [&](const Words& words) {
    return !std::ranges::search(words, phrase).empty();
  };
  const size_t gains = LastWith([&](const Words& words) {
    return !holds(words) && std::ranges::count(words, "of") && std::ranges::count(words, "the");
  });
  const size_t loses = LastWith(holds);
  book_.Commit();
  Infobase other = engine_.Open("book.kbx");

  // The query is asked as it reads its pages, and the change comes halfway through them.
  int ticks = 0, ticks_before_change = 0;
  std::function<void()> tick = [&] {
    if (++ticks != ticks_before_change) return;
    other.RewriteRecord(paths_[gains], "of the");
    other.RewriteRecord(paths_[loses], "the");
    other.Commit();
  };
  // It is asked again once the list is done, until it answers that it has heard enough.
  const QueryTickCallback callback = [](QueryNode* node, QueryNode**, void* self) {
    (*static_cast<std::function<void()>*>(self))();
    while (node->next) node = node->next;
    return static_cast<int16_t>(node->hit_count != NOT_EVALUATED);
  };
  const auto query = [&] {
    NodeList list(PhraseQuery(phrase));
    const auto created =
        Send(book_, FE_CREATE_SET, CreateSetBlock{{}, nullptr, list.First(), callback, 0, &tick});
    return RecordSet(created.handle).Records();
  };
  query();
  ticks_before_change = std::exchange(ticks, 0) / 2;
  const Places found = query();

  EXPECT_GT(ticks_before_change, 10);
  EXPECT_GT(ticks, ticks_before_change);
  EXPECT_EQ(found, Find(book_, PhraseQuery(phrase)));

  book_.Close();
  book_ = engine_.Open("book.kbx");
  const Places now = Find(book_, PhraseQuery(phrase));
  EXPECT_EQ(std::ranges::count(now, PlaceOf(paths_[gains])), 1);
  EXPECT_EQ(std::ranges::count(now, PlaceOf(paths_[loses])), 0);
  texts_[gains] = phrase;
  texts_[loses] = {"the"};
  EXPECT_EQ(now.size(), Scanned(phrase));
}

}  // namespace
}  // namespace kestrune::test
