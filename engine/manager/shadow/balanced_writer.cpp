/*
 * Filters each piece unit by unit into one stream. Write asks Admit about whatever is not text,
 * and the counts of open ranges, groups, links and heading toggles carry over from piece to piece.
 * Finish appends the missing ends and moves the stream out, so it is called last, and once.
 */
#include "engine/manager/shadow/balanced_writer.h"

#include <algorithm>
#include <utility>

namespace kestrune::engine {
namespace {

using namespace protocol;

constexpr int TOGGLES_OF_A_HEADING = 2;

}  // namespace

void BalancedWriter::Write(ByteView piece) {
  at_seam_ = true;
  ByteView rest = piece;
  ForEachUnit(piece, [&](const ContentUnit& unit, ByteView bytes) {
    rest = rest.subspan(bytes.size());
    if (IsTextByte(unit.lead)) return WriteText(unit.lead, rest.empty() ? 0 : rest.front());
    if (!Admit(unit)) {
      // What stood on either side of the unit now meets, so this is a seam too.
      at_seam_ = true;
      return;
    }
    AppendBytes(stream_, bytes);
    if (IsTokenByte(unit.lead) || unit.lead == TAG_ITEM_RANGE) last_ = before_last_ = 0;
    if (unit.lead == TAG_OBJECT) link_has_text_ = true;
  });
}

void BalancedWriter::WriteMark(RangeCode code, uint32_t item) {
  AppendIdItem(stream_, TAG_ITEM_RANGE, code, item);
}

void BalancedWriter::WriteText(uint8_t byte, uint8_t next) {
  // With "cat" written and "dog" to come, a rule that takes both t and d for word bytes gets a
  // space between them. The flag is cleared first, so the nested call cannot add another.
  if (std::exchange(at_seam_, false) && IsTextByte(last_) &&
      rule_.IsWordByte(before_last_, last_, byte) && rule_.IsWordByte(last_, byte, next)) {
    WriteText(' ', byte);
  }
  stream_.push_back(byte);
  before_last_ = std::exchange(last_, byte);
  link_has_text_ = true;
}

bool BalancedWriter::Admit(const ContentUnit& unit) {
  if (unit.lead == TAG_ITEM_RANGE) return AdmitRange(unit);
  // Judged before the count of groups goes up: a popup is measured by what surrounds it, not by
  // the group that it opens itself.
  if (unit.lead == TAG_LINK && !AdmitLink(unit)) return false;
  if (unit.OpensGroup()) ++open_groups_;
  if (unit.lead == TOKEN_GROUP_END && open_groups_ > 0) --open_groups_;
  return unit.lead != TOKEN_HEADING_TOGGLE || ++heading_toggles_ <= TOGGLES_OF_A_HEADING;
}

// A note or popup always comes in one piece, so what begins twice in there is meant to.
bool BalancedWriter::AdmitRange(const ContentUnit& unit) {
  const uint32_t item = ReadShortId(unit.payload);
  const auto open = std::ranges::find(open_ranges_, item);
  const bool is_open = open != open_ranges_.end();
  if (unit.sub != RANGE_BEGIN) {
    if (is_open) open_ranges_.erase(open);
    return is_open;
  }
  // Outside a group, begin 7, begin 7, end 7, end 7 comes out as one begin and one end.
  if (is_open && open_groups_ == 0) return false;
  open_ranges_.push_back(item);
  return true;
}

bool BalancedWriter::AdmitLink(const ContentUnit& unit) {
  if (unit.sub > LINK_PROGRAM) return true;  // Readers skip it.
  if (unit.sub == LINK_END) {
    if (open_links_ == 0) return false;
    --open_links_;
    return true;
  }
  if (open_links_ > 0 && open_groups_ == 0) {
    // Two versions of one link: the changed one comes first. A popup has text of its own to keep.
    if (!link_has_text_ && !unit.OpensGroup()) return false;
    CloseLinks();
  }
  ++open_links_;
  link_has_text_ = false;
  return true;
}

void BalancedWriter::CloseLinks() {
  for (; open_links_ > 0; --open_links_) AppendItem(stream_, TAG_LINK, LINK_END);
}

Bytes BalancedWriter::Finish() {
  // Groups end first, or the ends of ranges and links begun outside them would land inside.
  stream_.insert(stream_.end(), open_groups_, TOKEN_GROUP_END);
  for (; !open_ranges_.empty(); open_ranges_.pop_back()) WriteMark(RANGE_END, open_ranges_.back());
  CloseLinks();
  if (heading_toggles_ == 1) stream_.push_back(TOKEN_HEADING_TOGGLE);
  return std::move(stream_);
}

}  // namespace kestrune::engine
