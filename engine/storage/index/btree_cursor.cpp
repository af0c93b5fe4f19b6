/*
 * Walks one tree's entries through a leaf walker, and counts and reports those that a matcher
 * accepts. Seek comes first, since it binds the record, layer and stored form that the other
 * methods use. The live steps and Move go through the virtual Next, Prev, Key and Record, so they
 * follow an override; the Own methods ask the walker directly.
 */
#include "engine/storage/index/btree_cursor.h"

namespace kestrune::engine {
namespace {

// The matcher's answer for an entry that a walk in this direction has left the range to reach.
KeyMatch BeyondRange(bool forward) { return forward ? KeyMatch::PAST : KeyMatch::BEFORE; }

}  // namespace

int BTreeCursor::Seek(PageStore& store, uint32_t root, SeekMode mode, IndexRecord& record) {
  record_ = &record;
  // Kept here because cursors that share the record may change its layer; Record() puts it back.
  layer_ = record.layer;
  form_ = store.Form();
  const int result = walker_.Seek(store, root, mode, record);
  seek_result_ = root == 0 ? 0 : result;
  // All entries sort before the key, so this steps back onto the last one.
  if (seek_result_ < 0) walker_.Step(false);
  return seek_result_;
}

IndexRecord* BTreeCursor::Record(size_t fields) {
  if (!walker_.IsOnEntry()) return nullptr;
  record_->layer = layer_;
  record_->UnpackLeading(walker_.Entry(), form_, fields);
  return record_;
}

ByteView BTreeCursor::Key() const { return walker_.IsOnEntry() ? walker_.Entry() : ByteSpan{}; }

bool BTreeCursor::Next() { return walker_.Step(true); }

bool BTreeCursor::Prev() { return walker_.Step(false); }

bool BTreeCursor::AtEnd() const { return !walker_.IsOnEntry(); }

bool BTreeCursor::IsLive() const {
  const ByteView entry = Key();
  // The last packed byte tells a marker, and is not looked at in the base layer.
  return !entry.empty() && (Layer() == BASE_LAYER || !IsDeletionMarker(entry.back()));
}

bool BTreeCursor::NextLive() {
  while (Next()) {
    if (IsLive()) return true;
  }
  return false;
}

bool BTreeCursor::PrevLive() {
  while (Prev()) {
    if (IsLive()) return true;
  }
  return false;
}

std::optional<int> BTreeCursor::StepToward(const TypedRecord& record) {
  if (!walker_.IsOnEntry()) return std::nullopt;
  const std::optional<int> found = walker_.SearchForward(record);
  if (!found || OwnIsLive()) return found;
  // A deletion marker of an upper layer; what follows it sorts after the key.
  if (!OwnNextLive()) return std::nullopt;
  // `found` spoke of the marker, so the order is taken anew against the live entry.
  return record.Compare(walker_.Entry());
}

bool BTreeCursor::OwnNextLive() {
  while (walker_.Step(true)) {
    if (OwnIsLive()) return true;
  }
  return false;
}

void BTreeCursor::Move(int32_t& count, bool forward, KeyMatcher& matcher) {
  // The steps count down to 0, so the first match reported takes its index from here: after 3
  // steps forward it is 3.
  const int32_t asked = count;
  if (count != 0) StepOverMatches(count, matcher);
  if (count == 0) ReportMatches(asked, forward, matcher);
}

KeyMatch BTreeCursor::CompareCurrent(KeyMatcher& matcher) {
  return IsLive() ? matcher.Compare(*Record()) : KeyMatch::SKIP;
}

// With a count of 2, a start on a match ends two matches on; a start before the first match ends
// on the third, as the first only turns counting on.
void BTreeCursor::StepOverMatches(int32_t& count, KeyMatcher& matcher) {
  const bool forward = count > 0;
  bool counting = CompareCurrent(matcher) == KeyMatch::MATCH;
  while (count != 0) {
    if (!StepLive(forward)) {
      // Comes back from the end onto a live entry, with the untaken steps left in `count`.
      StepLive(!forward);
      return;
    }
    const KeyMatch match = matcher.Compare(*Record());
    if (match == BeyondRange(forward)) return;
    // From a start that does not match, the first match is where the counting begins.
    if (match == KeyMatch::MATCH && std::exchange(counting, true)) count += forward ? -1 : 1;
  }
}

void BTreeCursor::ReportMatches(int32_t index, bool forward, KeyMatcher& matcher) {
  for (bool live = IsLive() || StepLive(forward); live; live = StepLive(forward)) {
    IndexRecord& entry = *Record();
    const KeyMatch match = matcher.Compare(entry);
    if (match == BeyondRange(forward)) return;
    // Passes over the entry without using up an index.
    if (match != KeyMatch::MATCH) continue;
    if (matcher.OnMatch(entry, index)) return;
    index += forward ? 1 : -1;
  }
}

}  // namespace kestrune::engine
