#include "engine/manager/content/word_scanner.h"

#include <algorithm>
#include <utility>

namespace kestrune::engine {
namespace {

using namespace protocol;

// How `unit` changes the depth of the group or range that `opener` began.
int DepthChange(const ContentUnit& opener, const ContentUnit& unit) {
  if (opener.OpensGroup()) return unit.OpensGroup() - (unit.lead == TOKEN_GROUP_END);
  if (unit.lead != TAG_ITEM_RANGE || ReadShortId(unit.payload) != ReadShortId(opener.payload))
    return 0;
  return unit.sub == RANGE_BEGIN ? 1 : -1;
}

}  // namespace

WordScanner::WordScanner(const WordRule& rule, IsSeparate is_separate, ByteView text)
    : rule_(&rule), is_separate_(std::move(is_separate)), text_(text) {}

void WordScanner::SetText(ByteView text) {
  text_ = text;
  position_ = mark_ = 0;
}

void WordScanner::SeekTo(size_t position) { position_ = std::min(position, text_.size()); }

ContentUnit WordScanner::TakeToken(size_t& at) const {
  const ByteView rest = text_.subspan(at);
  if (!IsTagByte(rest.front())) return {text_[at++]};
  const auto header = ReadItemHeader(rest);
  if (!header || rest.size() - header->size < header->payload_length) {
    at = text_.size();
    return {TOKEN_END_OF_CONTENT};
  }
  at += header->size + header->payload_length;
  return {header->tag, header->sub, rest.subspan(header->size, header->payload_length)};
}

bool WordScanner::InWord(size_t at) const {
  if (at == text_.size() || !IsTextByte(text_[at])) return false;
  return rule_->IsWordByte(at > 0 ? text_[at - 1] : 0, text_[at],
                           at + 1 < text_.size() ? text_[at + 1] : 0);
}

bool WordScanner::IsSeparateRange(const ContentUnit& unit) const {
  return unit.lead == TAG_ITEM_RANGE && is_separate_(ReadShortId(unit.payload));
}

bool WordScanner::AtWord() const {
  size_t end = position_;
  const ContentUnit unit = TakeToken(end);
  if (IsTextByte(unit.lead)) return InWord(position_);
  if (IsTokenByte(unit.lead)) return unit.lead != TOKEN_TAB;
  return unit.OpensGroup() || unit.Is(TAG_LINK, LINK_END) || unit.Is(TAG_OBJECT, OBJECT_EMBEDDED) ||
         IsSeparateRange(unit);
}

// A change of the character format does not end a word.
size_t WordScanner::WordEnd(size_t at) const {
  for (size_t end = at;; end = at) {
    while (at < text_.size() && text_[at] == TAG_CHARACTER) TakeToken(at);
    if (!InWord(at)) return end;
    while (InWord(at)) ++at;
  }
}

// The range that begins right behind the opener of a note or popup ends right behind the group.
size_t WordScanner::GroupRangeEnd(size_t inside, size_t behind) const {
  if (behind == text_.size()) return behind;
  size_t end = behind;
  const ContentUnit first = TakeToken(inside);
  const bool closes =
      first.Is(TAG_ITEM_RANGE, RANGE_BEGIN) && DepthChange(first, TakeToken(end)) < 0;
  return closes ? end : behind;
}

size_t WordScanner::UnitEnd(size_t at) const {
  if (at == text_.size()) return at;
  if (InWord(at)) return WordEnd(at);
  const ContentUnit unit = TakeToken(at);
  size_t end = at;
  int depth = unit.OpensGroup() || (unit.sub == RANGE_BEGIN && IsSeparateRange(unit));
  while (depth > 0 && end < text_.size()) depth += DepthChange(unit, TakeToken(end));
  return unit.OpensGroup() ? GroupRangeEnd(at, end) : end;
}

ByteView WordScanner::UnitAt(size_t at) const { return text_.subspan(at, UnitEnd(at) - at); }

void WordScanner::SkipToken() {
  if (!AtEnd()) TakeToken(position_);
}

void WordScanner::SkipToWord() {
  while (!AtEnd() && !AtWord()) SkipToken();
}

void WordScanner::NextWord() {
  position_ = UnitEnd(position_);
  SkipToWord();
}

bool WordScanner::CompareWords(const WordScanner& other) const {
  return !AtEnd() && std::ranges::equal(Unit(), other.Unit());
}

ByteView WordScanner::Passed() const {
  return text_.first(position_).subspan(std::min(mark_, position_));
}

bool WordScanner::PassedEqual(const WordScanner& other) const {
  return std::ranges::equal(Passed(), other.Passed());
}

void WordScanner::SkipCommonStart(WordScanner& other) {
  while (mark_ < position_ && other.mark_ < other.position_) {
    const ByteView unit = UnitAt(mark_);
    if (!std::ranges::equal(unit, other.UnitAt(other.mark_))) return;
    mark_ += unit.size();
    other.mark_ += unit.size();
  }
}

}  // namespace kestrune::engine
