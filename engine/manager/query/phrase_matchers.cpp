#include "engine/manager/query/phrase_matchers.h"

#include <algorithm>
#include <utility>

namespace kestrune::engine {
namespace {

bool Holds(Phrase::WordSet words, size_t word) { return words >> word & 1; }

}  // namespace

PhraseMatcher::PhraseMatcher(const Phrase& phrase, uint32_t distance, ItemLookup look_up)
    : phrase_(phrase),
      distance_(std::max<WordNumber>(distance + WordNumber{1}, phrase.WordCount()) - 1),
      look_up_(std::move(look_up)) {}

void PhraseMatcher::Reset() {
  SetSatisfied(false);
  word_number_ = 0;
  std::fill_n(starts_.begin(), phrase_.WordCount(), std::nullopt);
  Await(NextOfUse());
}

ItemIndexing PhraseMatcher::EnterField(uint32_t item) {
  const auto known = items_.find(item);
  return known != items_.end() ? known->second : items_.emplace(item, look_up_(item)).first->second;
}

void PhraseMatcher::AddWord(uint32_t item) {
  if (item != phrase_.Item() || Word().front() == ' ') return;
  const Phrase::WordSet words = phrase_.Match(Word());
  if (words != 0 && TakeOccurrence(word_number_, words)) SetSatisfied(true);
  ++word_number_;
  Await(NextOfUse());
}

// Once the latest run is too old to be completed, so are all. Words that then go uncounted cannot
// make one young again.
std::string_view PhraseMatcher::NextOfUse() const {
  const bool running = starts_[0] && word_number_ - *starts_[0] <= distance_;
  return running ? std::string_view() : phrase_.FirstPrefix();
}

// From the last word to the first, so that one occurrence takes a run one step only.
bool PhraseMatcher::TakeOccurrence(WordNumber number, Phrase::WordSet words) {
  for (size_t word = phrase_.WordCount(); word-- > 0;) {
    if (Holds(words, word)) starts_[word] = word == 0 ? number : starts_[word - 1];
  }
  const std::optional<WordNumber> start = starts_[phrase_.WordCount() - 1];
  return start && number - *start <= distance_;
}

void ProximityMatcher::Reset() {
  PhraseMatcher::Reset();
  for (auto& numbers : occurrences_) numbers.clear();
}

bool ProximityMatcher::TakeOccurrence(WordNumber number, Phrase::WordSet words) {
  const size_t word_count = phrase_.WordCount();
  for (size_t word = 0; word < word_count; ++word) {
    std::vector<WordNumber>& numbers = occurrences_[word];
    std::erase_if(numbers, [&](WordNumber earlier) { return number - earlier >= distance_; });
    if (Holds(words, word)) numbers.push_back(number);
    // The other words cannot take away more than one each.
    if (numbers.size() > word_count) numbers.erase(numbers.begin());
  }
  Assignment assignment;
  for (size_t word = 0; word < word_count; ++word) {
    Phrase::WordSet tried = 0;
    if (!Assign(word, assignment, tried)) return false;
  }
  return true;
}

// Gives `word` an occurrence: a free one, or one whose holder can be given another. Holders compete
// only where the phrase repeats a word or its patterns overlap.
bool ProximityMatcher::Assign(size_t word, Assignment& assignment, Phrase::WordSet& tried) const {
  tried |= 1 << word;
  for (const WordNumber number : occurrences_[word]) {
    const size_t holder = std::ranges::find(assignment, std::optional(number)) - assignment.begin();
    if (holder == assignment.size() ||
        (!Holds(tried, holder) && Assign(holder, assignment, tried))) {
      assignment[word] = number;
      return true;
    }
  }
  return false;
}

}  // namespace kestrune::engine
