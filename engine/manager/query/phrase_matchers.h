// The sinks that decide whether a record holds a phrase. Each is Satisfied once it does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/manager/content/content_sink.h"
#include "engine/manager/query/phrase.h"

namespace kestrune::engine {

// Matches the words in their order, the last at most the distance behind the first.
class PhraseMatcher : public ContentSink {
 public:
  using ItemLookup = std::function<ItemIndexing(uint32_t item)>;

  // `phrase` must outlive the matcher. The distance is at least what its words take up.
  PhraseMatcher(const Phrase& phrase, uint32_t distance, ItemLookup look_up);

  // Before each record.
  virtual void Reset();

  ItemIndexing EnterField(uint32_t item) final;
  void AddWord(uint32_t item) final;

 protected:
  // Words are numbered from the start of the record, within the phrase's item.
  using WordNumber = uint64_t;

  // Notes that the word `number` can stand for `words`. True when that completes the phrase.
  virtual bool TakeOccurrence(WordNumber number, Phrase::WordSet words);

  // What the next word must begin with to be of any use; empty if each word counts.
  virtual std::string_view NextOfUse() const;

  const Phrase& phrase_;
  const WordNumber distance_;

 private:
  ItemLookup look_up_;
  std::unordered_map<uint32_t, ItemIndexing> items_;
  WordNumber word_number_ = 0;

  // For each k, where the latest run through the phrase's words 0 to k began.
  std::array<std::optional<WordNumber>, Phrase::MAX_WORDS> starts_;
};

// Matches the words in any order, the last less than the distance behind the first. One word of
// the record stands for only one of the phrase.
class ProximityMatcher final : public PhraseMatcher {
 public:
  using PhraseMatcher::PhraseMatcher;

  void Reset() override;

 private:
  // The occurrence that each word of the phrase has been given.
  using Assignment = std::array<std::optional<WordNumber>, Phrase::MAX_WORDS>;

  bool TakeOccurrence(WordNumber number, Phrase::WordSet words) override;
  std::string_view NextOfUse() const override { return {}; }
  bool Assign(size_t word, Assignment& assignment, Phrase::WordSet& tried) const;

  // For each word of the phrase, its occurrences within the distance, oldest first.
  std::array<std::vector<WordNumber>, Phrase::MAX_WORDS> occurrences_;
};

}  // namespace kestrune::engine
