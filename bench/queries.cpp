/*
 * Draws random queries from the corpus, spells them in an engine's syntax and answers them itself
 * by looking through the words of the records. QuerySource keeps pointers to words inside the
 * corpus, and Draw copies the words it picks into a Query, which Spell and CountByScan then read.
 */
#include "bench/queries.h"

#include <algorithm>
#include <ranges>
#include <stdexcept>

namespace bench {
namespace {

constexpr size_t MIN_LETTERS = 4;

bool IsQueryWord(const std::string& word) {
  return word.size() >= MIN_LETTERS && std::ranges::all_of(word, IsLetter);
}

bool Matches(const Query& query, const std::vector<std::string>& words) {
  const auto has = [&](const std::string& word) {
    return std::ranges::find(words, word) != words.end();
  };
  const auto has_prefix = [&](const std::string& word) { return word.starts_with(query.first); };
  const auto is_phrase = [&](const std::string& word, const std::string& next) {
    return word == query.first && next == query.second;
  };
  switch (query.kind) {
    case Kind::WORD: return has(query.first);
    case Kind::AND: return has(query.first) && has(query.second);
    case Kind::OR: return has(query.first) || has(query.second);
    case Kind::NOT: return has(query.first) && !has(query.second);
    case Kind::PREFIX: return std::ranges::any_of(words, has_prefix);
    case Kind::PHRASE: return std::ranges::adjacent_find(words, is_phrase) != words.end();
  }
  return false;
}

}  // namespace

std::string Query::Spell(std::string_view syntax) const {
  std::string text;
  // With first "lord" and second "said", the syntax '1' & '2' becomes 'lord' & 'said'.
  for (const char c : syntax) text += c == '1' ? first : c == '2' ? second : std::string{c};
  return text;
}

size_t Query::CountByScan(const Corpus& corpus) const {
  return std::ranges::count_if(
      corpus, [this](const Record& record) { return Matches(*this, record.words); });
}

QuerySource::QuerySource(const Corpus& corpus) {
  for (const Record& record : corpus) {
    for (const std::string& word : record.words) {
      if (!IsQueryWord(word)) continue;
      words_.push_back(&word);
      // The words of a record lie side by side in its vector, so the follower is one step on; the
      // last word has none and is left out.
      if (&word != &record.words.back() && IsQueryWord((&word)[1])) pairs_.push_back(&word);
    }
  }
  // A pair also puts its word in words_, so this one check keeps both lists from being empty, and
  // Pick from dividing by zero.
  if (pairs_.empty()) throw std::runtime_error("the text has too few words");
}

const std::string* QuerySource::Pick(const std::vector<const std::string*>& places) {
  return places[random_() % places.size()];
}

size_t CountPhraseByScan(const Corpus& corpus, std::string_view phrase) {
  std::vector<std::string> words;
  for (const auto word : std::views::split(phrase, ' '))
    words.emplace_back(word.begin(), word.end());
  return std::ranges::count_if(corpus, [&](const Record& record) {
    return !std::ranges::search(record.words, words).empty();
  });
}

Query QuerySource::Draw(Kind kind) {
  if (kind == Kind::PHRASE) {
    const std::string* pair = Pick(pairs_);
    return {kind, pair[0], pair[1]};
  }
  Query query{kind, *Pick(words_), *Pick(words_)};
  // A drawn word has at least MIN_LETTERS letters, so this can only cut: "shepherd" becomes
  // "shep".
  if (kind == Kind::PREFIX) query.first.resize(MIN_LETTERS);
  return query;
}

}  // namespace bench
