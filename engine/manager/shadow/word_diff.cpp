#include "engine/manager/shadow/word_diff.h"

#include <optional>
#include <string_view>
#include <unordered_map>

namespace kestrune::engine {
namespace {

// The words of one text from a point of difference up to where its scanner stands.
class GrowingRange {
 public:
  struct Word {
    size_t number;
    size_t position;
  };

  explicit GrowingRange(WordScanner& scanner) : scanner_(scanner) { NoteNewest(); }

  void Grow() {
    scanner_.NextWord();
    NoteNewest();
  }

  // The first word of this range that equals the newest of `other`.
  std::optional<Word> FindNewestOf(const GrowingRange& other) const {
    const auto found = first_.find(other.newest_);
    if (found == first_.end()) return std::nullopt;
    return found->second;
  }

 private:
  void NoteNewest() {
    newest_ = AsText(scanner_.Unit());
    if (!newest_.empty()) first_.try_emplace(newest_, Word{count_++, scanner_.Position()});
  }

  WordScanner& scanner_;
  std::string_view newest_;
  size_t count_ = 0;
  std::unordered_map<std::string_view, Word> first_;
};

// Moves both scanners on to the nearest pair of equal words, or else to their ends.
void MeetAgain(WordScanner& base, WordScanner& side) {
  GrowingRange base_words(base);
  GrowingRange side_words(side);
  while (!base.AtEnd() || !side.AtEnd()) {
    base_words.Grow();
    side_words.Grow();
    const auto in_side = side_words.FindNewestOf(base_words);
    const auto in_base = base_words.FindNewestOf(side_words);
    if (in_side && (!in_base || in_side->number <= in_base->number)) {
      return side.SeekTo(in_side->position);
    }
    if (in_base) return base.SeekTo(in_base->position);
  }
}

void PassCommonWord(WordScanner& scanner) {
  scanner.SeekTo(scanner.Position() + scanner.Unit().size());
  scanner.Mark();
}

}  // namespace

std::vector<TextChange> CompareTexts(WordScanner base, WordScanner side) {
  std::vector<TextChange> changes;
  while (!base.AtEnd() || !side.AtEnd()) {
    base.SkipToWord();
    side.SkipToWord();
    if (!base.CompareWords(side)) MeetAgain(base, side);
    if (!base.PassedEqual(side)) {
      base.SkipCommonStart(side);
      changes.push_back({base.MarkedPosition(), base.Passed().size(), side.Passed()});
    }
    PassCommonWord(base);
    PassCommonWord(side);
  }
  return changes;
}

}  // namespace kestrune::engine
