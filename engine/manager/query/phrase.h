// The words of a phrase, made ready to be compared with the words of many records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::engine {

class Language;

// What a phrase needs to know of a query node.
struct PhraseNode {
  uint16_t type;  // A protocol::QueryNodeType.
  uint32_t item;  // The node's value.
  std::string_view text;
};

class Phrase {
 public:
  static constexpr size_t MAX_WORDS = 10;

  // Bit k stands for word k of the phrase.
  using WordSet = uint16_t;

  // Each term node among `nodes` is one word. Of more than MAX_WORDS, the last ones are taken.
  Phrase(std::span<const PhraseNode> nodes, const Language& language);

  size_t WordCount() const { return word_count_; }

  // The item in which the words are sought: that of the first.
  uint32_t Item() const { return item_; }

  // Whether one of the words is a punctuation character.
  bool HasPunctuation() const { return has_punctuation_; }

  // The texts that the first word can stand for, when none of them is a pattern.
  std::optional<std::vector<std::string_view>> FirstWordTexts() const;

  // What each text that can stand for the first word begins with; perhaps nothing.
  std::string_view FirstPrefix() const { return first_prefix_; }

  // Whether a word in lower case that begins with `letter` can stand for any of the words.
  bool MayStartWith(char letter) const { return may_start_[static_cast<uint8_t>(letter)]; }

  // The words of the phrase that `word`, in lower case and not empty, can stand for.
  WordSet Match(std::string_view word) const {
    return MayStartWith(word.front()) ? MatchTerms(word) : 0;
  }

 private:
  struct Term {
    WordSet word;
    bool is_pattern;
    std::string text;
  };

  void AddWord(const PhraseNode& node, const Language& language);
  void AddTerm(std::string text, bool is_pattern);
  WordSet MatchTerms(std::string_view word) const;

  std::vector<Term> terms_;
  std::string first_prefix_;
  std::array<bool, 256> may_start_{};  // By first byte: spares most words the comparisons.
  size_t word_count_ = 0;
  uint32_t item_ = 0;
  bool has_punctuation_ = false;
};

}  // namespace kestrune::engine
