// Walks a content stream word by word, for hit location and excerpts.
#pragma once

#include <cstdint>
#include <string_view>

#include "client/content/content_units.h"
#include "client/core/catalog.h"

namespace kestrune::client {

// What a walk reports, in the order of the content. A listener hides the calls that it wants.
struct WordListener {
  // `word` is lowered, and cut to MAX_KEPT_TEXT.
  void OnWord(std::string_view /*word*/, uint32_t /*begin*/, uint32_t /*end*/) {}
  // A text byte outside of words, lowered.
  void OnCharacter(char /*character*/, uint32_t /*position*/) {}
  // A run of text as it is stored, before the words in it.
  void OnText(ByteView /*text*/) {}
  // A token, or a tagged item that ends a word. The last is TOKEN_END_OF_CONTENT.
  void OnUnit(const Unit& /*unit*/, uint32_t /*position*/) {}
};

// Formats, links and tables don't end a word. The index doesn't see them, so the word rule looks
// past them here too.
inline bool LiesWithinWords(const Unit& unit) {
  return protocol::IsTagByte(unit.lead) && unit.lead != protocol::TAG_ITEM_RANGE &&
         unit.lead != protocol::TAG_OBJECT && !unit.OpensGroup();
}

template <typename Listener>
class WordWalk {
 public:
  WordWalk(const Catalog& catalog, ByteView content, Listener& listener)
      : characters_(catalog.Characters()), reader_(catalog, content), listener_(listener) {}

  void Run() {
    while (true) {
      if (protocol::IsTextByte(reader_.Peek())) WalkText();
      const uint32_t position = reader_.Position();
      const Unit unit = reader_.Next();
      if (LiesWithinWords(unit)) continue;
      EndWord(position);
      previous_ = unit.lead;
      listener_.OnUnit(unit, position);
      if (unit.lead == protocol::TOKEN_END_OF_CONTENT) return;
    }
  }

 private:
  void WalkText() {
    uint32_t position = reader_.Position();
    const ByteView text = reader_.NextText();
    const uint8_t following = FollowingByte();
    listener_.OnText(text);
    for (size_t i = 0; i < text.size(); ++i, ++position) {
      const uint8_t next = i + 1 < text.size() ? text[i + 1] : following;
      const auto lowered = static_cast<char>(characters_.lower[text[i]]);
      if (characters_.word_rule.IsWordByte(previous_, text[i], next)) {
        if (length_ == 0) begin_ = position;
        if (length_ < MAX_KEPT_TEXT) word_[length_++] = lowered;
      } else {
        EndWord(position);
        listener_.OnCharacter(lowered, position);
      }
      previous_ = text[i];
    }
  }

  uint8_t FollowingByte() const {
    UnitReader ahead = reader_;
    while (true) {
      const Unit unit = ahead.Next();
      if (!LiesWithinWords(unit)) return unit.lead;
    }
  }

  void EndWord(uint32_t position) {
    if (length_ > 0) listener_.OnWord({word_, length_}, begin_, position);
    length_ = 0;
  }

  const CharacterTables& characters_;
  UnitReader reader_;
  Listener& listener_;
  uint8_t previous_ = 0;
  uint32_t begin_ = 0;  // Of the word in progress.
  size_t length_ = 0;
  char word_[MAX_KEPT_TEXT];
};

}  // namespace kestrune::client
