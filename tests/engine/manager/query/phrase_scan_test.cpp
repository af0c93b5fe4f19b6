// Phrases over a text that the dictionary stores in many ways, against a plain model of its words.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/manager/support/requests.h"

namespace kestrune::test {
namespace {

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

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) { return IsLetter(c) || IsDigit(c); }
char Lower(char c) { return IsLetter(c) ? static_cast<char>(c | 0x20) : c; }

// English: "lord's", "3.14", "e.g" and "a-4" are one word each; "well-known" is two.
bool BelongsToWord(char previous, char c, char next) {
  switch (c) {
    case '\'': return IsLetter(previous) && IsLetter(next);
    case '-': return IsDigit(previous) || IsDigit(next);
    case '.':
    case ',': return IsDigit(next) || (IsLetterOrDigit(previous) && IsLetter(next));
    default: return IsLetterOrDigit(c);
  }
}

Words WordsOf(const std::string& text) {
  Words words;
  std::string word;
  for (size_t i = 0; i <= text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : ' ';
    const bool belongs =
        i < text.size() && BelongsToWord(word.empty() ? ' ' : word.back(), text[i], next);
    if (belongs) word += Lower(text[i]);
    if (word.empty() || belongs) continue;
    words.push_back(word);
    word.clear();
  }
  return words;
}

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
      texts_.push_back(WordsOf(text));
    }
    text_item_ = WholeTextItem(book_);
  }

  size_t Found(const Words& phrase) const {
    Query query;
    for (const std::string& word : phrase) {
      query.push_back({QN_WORD, text_item_, word});
      if (query.size() > 1) query.push_back({QN_AND});
    }
    query.push_back({QN_PHRASE, static_cast<uint32_t>(query.size()) << 16});
    return Find(book_, query).size();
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
}

}  // namespace
}  // namespace kestrune::test
