#include "engine/manager/content/word_scanner.h"

#include <algorithm>
#include <utility>

namespace kestrune::engine {
namespace {

using namespace protocol;

bool IsWhiteSpace(uint8_t byte) {
  return byte == ' ' || byte == TOKEN_TAB || byte == TOKEN_PARAGRAPH_BREAK ||
         byte == TOKEN_LINE_BREAK;
}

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

size_t WordScanner::UnitEnd() const {
  size_t end = position_;
  while (InWord(end)) ++end;
  if (end > position_ || AtEnd()) return end;
  const ContentUnit unit = TakeToken(end);
  int depth = unit.OpensGroup() || (unit.sub == RANGE_BEGIN && IsSeparateRange(unit));
  while (depth > 0 && end < text_.size()) depth += DepthChange(unit, TakeToken(end));
  return end;
}

ByteView WordScanner::Unit() const { return text_.subspan(position_, UnitEnd() - position_); }

void WordScanner::SkipToken() {
  if (!AtEnd()) TakeToken(position_);
}

void WordScanner::SkipToWord() {
  while (!AtEnd() && !AtWord()) SkipToken();
}

void WordScanner::NextWord() {
  position_ = UnitEnd();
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
  const ByteView passed = Passed();
  const auto same_space = [](uint8_t a, uint8_t b) { return a == b && IsWhiteSpace(a); };
  const auto common =
      std::ranges::mismatch(passed, other.Passed(), same_space).in1 - passed.begin();
  mark_ += common;
  other.mark_ += common;
}

}  // namespace kestrune::engine
