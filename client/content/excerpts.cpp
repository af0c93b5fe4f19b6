#include <algorithm>
#include <vector>

#include "client/content/hit_location.h"
#include "client/content/word_walk.h"

namespace kestrune::client {

using namespace protocol;
namespace {

// Where the words and lines of a record lie.
class Outline : public WordListener {
 public:
  void OnWord(std::string_view /*word*/, uint32_t begin, uint32_t /*end*/) {
    words_.push_back(begin);
  }

  void OnUnit(const Unit& unit, uint32_t position) {
    if (unit.lead == TOKEN_PARAGRAPH_BREAK || unit.lead == TOKEN_LINE_BREAK) {
      breaks_.push_back(position);
    }
    end_ = position;
  }

  // The start of the word `count` words before the one at `position`, or of the content.
  uint32_t WordsBefore(uint32_t position, uint32_t count) const {
    const size_t so_far = WordsUpTo(position);
    return so_far > count ? words_[so_far - count - 1] : 0;
  }

  // The start of what follows the next `count` words, or the end of the content.
  uint32_t WordsAfter(uint32_t position, uint32_t count) const {
    const uint64_t next = uint64_t{WordsUpTo(position)} + count;
    return next < words_.size() ? words_[next] : end_;
  }

  // The position just behind the next break, or the end of the content.
  uint32_t LineEnd(uint32_t position) const {
    const auto next = std::ranges::lower_bound(breaks_, position);
    return next == breaks_.end() ? end_ : *next + 1;
  }

 private:
  size_t WordsUpTo(uint32_t position) const {
    return std::ranges::upper_bound(words_, position) - words_.begin();
  }

  std::vector<uint32_t> words_, breaks_;
  uint32_t end_ = 0;
};

}  // namespace

RangeList BuildExcerpts(const Catalog& catalog, ByteView content, const RangeList& hits,
                        uint32_t width) {
  Outline outline;
  WordWalk(catalog, content, outline).Run();

  RangeList excerpts;
  bool joins = false;  // Whether the excerpt so far reaches this hit.
  for (size_t i = 0; i + 1 < hits.size(); i += 2) {
    if (!joins) {
      const uint32_t earliest = excerpts.empty() ? 0 : excerpts.back();
      excerpts.push_back(std::max(earliest, outline.WordsBefore(hits[i], width)));
    }
    const uint32_t line_end = outline.LineEnd(hits[i + 1]);
    const uint32_t words_end = outline.WordsAfter(hits[i + 1], width);
    joins = i + 2 < hits.size() && hits[i + 2] < line_end && hits[i + 2] <= words_end;
    if (!joins) excerpts.push_back(std::min(line_end, words_end));
  }
  return excerpts;
}

}  // namespace kestrune::client
