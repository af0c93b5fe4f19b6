/*
 * Turns the term nodes of a phrase into one flat list of terms, each with the bit of the word it
 * can stand for. The constructor does all of this through AddWord, which splits a node into texts,
 * and AddTerm, which also notes the first bytes that can begin a match. Match uses those bytes to
 * turn words away before MatchTerms walks the list.
 */
#include "engine/manager/query/phrase.h"

#include <utility>

#include "engine/manager/language/language.h"
#include "engine/protocol/query_node.h"
#include "engine/protocol/wildcard.h"
#include "platform/system/ascii.h"

namespace kestrune::engine {
namespace {

bool IsTermNode(const PhraseNode& node) {
  return node.type >= protocol::QN_WORD && node.type < protocol::QN_TEXT;
}

}  // namespace

Phrase::Phrase(std::span<const PhraseNode> nodes, const Language& language) {
  auto words_left = static_cast<size_t>(std::ranges::count_if(nodes, IsTermNode));
  for (const PhraseNode& node : nodes) {
    // Only term nodes count down. Of 12, the first two meet 12 and 11 and are passed over, and the
    // other ten are added.
    if (IsTermNode(node) && words_left-- <= MAX_WORDS) AddWord(node, language);
  }
}

void Phrase::AddWord(const PhraseNode& node, const Language& language) {
  if (word_count_ == 0) item_ = node.item;
  if (node.type == protocol::QN_ALL) has_punctuation_ = true;
  std::string_view texts = node.text;
  if (node.type != protocol::QN_WORD) {
    AddTerm(std::string(TakeUntil(texts, '\0')), false);
  } else {
    while (!texts.empty()) {
      // The texts of one node are alternatives: they share a bit, as the word count moves on only
      // after the loop.
      const std::string term = language.ToLower(TakeUntil(texts, '\0'));
      const bool is_pattern = protocol::TermHasWildcard(term);
      AddTerm(is_pattern ? term : protocol::TermLiteralPrefix(term), is_pattern);
    }
  }
  // A node without any usable text still counts as a word, but no term has its bit, so nothing can
  // match it.
  ++word_count_;
}

void Phrase::AddTerm(std::string text, bool is_pattern) {
  if (text.empty()) return;
  const std::string prefix = is_pattern ? protocol::TermLiteralPrefix(text) : text;
  if (prefix.empty()) {
    may_start_.fill(true);
  } else {
    may_start_[static_cast<uint8_t>(prefix.front())] = true;
  }
  // The prefix survives only if the first word has a single term; a second alternative resets it
  // to empty.
  if (word_count_ == 0) first_prefix_ = terms_.empty() ? prefix : "";
  terms_.push_back({static_cast<WordSet>(1 << word_count_), is_pattern, std::move(text)});
}

std::optional<std::vector<std::string_view>> Phrase::FirstWordTexts() const {
  std::vector<std::string_view> texts;
  for (const Term& term : terms_) {
    if (!(term.word & 1)) continue;
    // No value means that a pattern makes the texts impossible to list, unlike an empty list.
    if (term.is_pattern) return std::nullopt;
    texts.push_back(term.text);
  }
  return texts;
}

Phrase::WordSet Phrase::MatchTerms(std::string_view word) const {
  WordSet words = 0;
  for (const Term& term : terms_) {
    if (term.is_pattern ? protocol::MatchTermPattern(term.text, word) == 0 : term.text == word) {
      words |= term.word;
    }
  }
  return words;
}

}  // namespace kestrune::engine
