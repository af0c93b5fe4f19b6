// A cursor that steps through a record's content word by word, for comparing two versions of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/protocol/content_stream.h"
#include "engine/protocol/word_rule.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {

// The content is a series of units: words, other single bytes, and tagged items. A note, a popup
// and the range of a separate item are each one unit with all that they enclose.
//
// Words, tokens other than the tab, those enclosing units, link ends and embedded objects count as
// words. The rest (blanks, punctuation, formats) is only passed. A copy remembers a place.
class WordScanner {
 public:
  using IsSeparate = std::function<bool(uint32_t item)>;

  // `rule` and `text` must outlive the scanner.
  WordScanner(const protocol::WordRule& rule, IsSeparate is_separate, ByteView text = {});

  // Stands, and marks, at the start of `text`.
  void SetText(ByteView text);

  size_t Position() const { return position_; }
  bool AtEnd() const { return position_ == text_.size(); }
  void SeekTo(size_t position);
  void Step() { SeekTo(position_ + 1); }

  // The unit that starts here; empty at the end. One that is cut short runs to the end.
  ByteView Unit() const { return UnitAt(position_); }

  // Moves past one byte or one tagged item, and so into whatever that opens.
  void SkipToken();

  // Moves on to a word, unless it stands at one. NextWord leaves the current unit first.
  void SkipToWord();
  void NextWord();

  // Whether both stand at the same unit, byte for byte. The end equals nothing.
  bool CompareWords(const WordScanner& other) const;

  // The passed bytes are those from the mark to the position.
  void Mark() { mark_ = position_; }
  size_t MarkedPosition() const { return mark_; }
  ByteView Passed() const;
  bool PassedEqual(const WordScanner& other) const;

  // Moves both marks over the whole units that the passed bytes of both begin with.
  void SkipCommonStart(WordScanner& other);

 private:
  // The byte or tagged item at `at`, moving `at` behind it.
  protocol::ContentUnit TakeToken(size_t& at) const;

  bool InWord(size_t at) const;
  bool AtWord() const;
  bool IsSeparateRange(const protocol::ContentUnit& unit) const;
  size_t WordEnd(size_t at) const;
  size_t GroupRangeEnd(size_t inside, size_t behind) const;
  size_t UnitEnd(size_t at) const;
  ByteView UnitAt(size_t at) const;

  const protocol::WordRule* rule_;
  IsSeparate is_separate_;
  ByteView text_;
  size_t position_ = 0;
  size_t mark_ = 0;
};

}  // namespace kestrune::engine
