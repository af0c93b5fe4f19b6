#include "engine/manager/core/pending_hits.h"

#include <algorithm>
#include <array>
#include <ranges>
#include <utility>

#include "engine/manager/hits/hit_set_writer.h"

namespace kestrune::engine {
namespace {

// A packed key. With the ID's high byte first, words sort as they do in their tree.
//
//   0      1    5
//   | kind | ID | value ...
constexpr size_t ID_OFFSET = 1;
constexpr size_t VALUE_OFFSET = 5;
using KeyBuffer = std::array<uint8_t, VALUE_OFFSET + 256>;

std::string_view Pack(const IndexKey& key, KeyBuffer& buffer) {
  StoreU8(buffer, 0, key.kind);
  StoreU32(buffer, ID_OFFSET, __builtin_bswap32(key.id));
  StoreBytes(buffer, VALUE_OFFSET, AsBytes(key.value));
  return AsText({buffer.data(), VALUE_OFFSET + key.value.size()});
}

IndexKey Unpack(std::string_view packed) {
  return {static_cast<IndexKey::Kind>(packed[0]),
          __builtin_bswap32(LoadU32(AsBytes(packed), ID_OFFSET)), packed.substr(VALUE_OFFSET)};
}

// Empties a container and gives its memory back.
template <typename Container>
void Release(Container& container) {
  Container().swap(container);
}

}  // namespace

PendingHits::KeyNumber PendingHits::NumberOf(const IndexKey& key) {
  KeyBuffer buffer;
  return packed_keys_.NumberOf(Pack(key, buffer));
}

void PendingHits::Change(std::span<const KeyNumber> keys, const Tumbler& position,
                         HitChange change) {
  if (keys.empty()) return;
  edits_.push_back({static_cast<uint32_t>(PlaceOf(position)), change == HitChange::ADD});
  // Memory runs out long before so many keys are numbered that one would reach the mark.
  log_.push_back(keys.front() | FIRST_OF_CHANGE);
  for (const KeyNumber key : keys.subspan(1)) log_.push_back(key);
}

// A record's changes of levels and of words come one after the other, and share its position.
size_t PendingHits::PlaceOf(const Tumbler& position) {
  const auto count = static_cast<uint32_t>(position.Count());
  if (positions_.size() > count) {
    const size_t last = positions_.size() - count - 1;
    // Whatever entry it begins, an edit that points here reads the same position.
    if (positions_[last] == count &&
        std::ranges::equal(std::span(positions_).subspan(last + 1), position.Components())) {
      return last;
    }
  }
  positions_.push_back(count);
  for (const uint32_t component : position.Components()) positions_.push_back(component);
  return positions_.size() - count - 1;
}

Position PendingHits::PositionOf(Edit edit) const {
  return {positions_.data() + edit.position + 1, positions_[edit.position]};
}

// The edits of the keys are sorted by key a run of keys at a time, so that what the sorting holds
// stays small beside the log, which is read once for each run.
void PendingHits::ForEach(const Visitor& visit) const {
  const auto first = log_.begin() + static_cast<ptrdiff_t>(written_);
  std::vector<size_t> counts(packed_keys_.Count());
  for (auto entry = first; entry != log_.end(); ++entry) ++counts[*entry & ~FIRST_OF_CHANGE];
  std::vector<KeyNumber> keys;
  for (KeyNumber key = 0; key < counts.size(); ++key) {
    if (counts[key] > 0) keys.push_back(key);
  }
  std::ranges::sort(keys, {}, [this](KeyNumber key) { return packed_keys_[key]; });

  // Where the next edit of each key of the run goes; a counting sort keeps them in their order.
  constexpr size_t OUTSIDE_RUN = SIZE_MAX;
  const size_t run_limit = std::max(MIN_RUN_EDITS, (log_.size() - written_) / RUNS);
  std::vector<size_t> ends(counts.size(), OUTSIDE_RUN);
  std::vector<Edit> edits;
  for (size_t run = 0; run < keys.size();) {
    size_t run_end = run, run_edits = 0;
    do {
      ends[keys[run_end]] = run_edits;
      run_edits += counts[keys[run_end++]];
    } while (run_end < keys.size() && run_edits + counts[keys[run_end]] <= run_limit);

    edits.resize(run_edits);
    auto next_edit = edits_.begin() + static_cast<ptrdiff_t>(written_edits_);
    Edit edit = {};
    for (auto entry = first; entry != log_.end(); ++entry) {
      if (*entry & FIRST_OF_CHANGE) edit = *next_edit++;
      if (size_t& end = ends[*entry & ~FIRST_OF_CHANGE]; end != OUTSIDE_RUN) edits[end++] = edit;
    }
    for (; run < run_end; ++run) {
      const KeyNumber key = keys[run];
      const size_t end = std::exchange(ends[key], OUTSIDE_RUN);
      Report(key, std::span(edits).subspan(end - counts[key], counts[key]), visit);
    }
  }
}

void PendingHits::Report(KeyNumber key, std::span<Edit> edits, const Visitor& visit) const {
  const auto before = [this](Edit a, Edit b) {
    return ComparePositions(PositionOf(a), PositionOf(b)) < 0;
  };
  if (!std::ranges::is_sorted(edits, before)) std::ranges::stable_sort(edits, before);

  HitSetWriter added;
  HitSetWriter removed;
  for (size_t i = 0; i < edits.size(); ++i) {
    const bool is_last_of_position = i + 1 == edits.size() || before(edits[i], edits[i + 1]);
    if (is_last_of_position) (edits[i].adds ? added : removed).Add(PositionOf(edits[i]));
  }
  visit(Unpack(packed_keys_[key]), added.Close(), removed.Close());
}

void PendingHits::MarkWritten() {
  written_ = log_.size();
  written_edits_ = edits_.size();
  DropWritten();
}

void PendingHits::BeginLevel() {
  levels_.push_back({log_.size(), written_, edits_.size(), written_edits_});
}

void PendingHits::CommitLevel() {
  if (levels_.size() <= 1) return AbortLevel();
  levels_.pop_back();
  DropWritten();
}

void PendingHits::AbortLevel() {
  if (levels_.empty()) return;
  const Level& level = levels_.back();
  log_.resize(level.size);
  edits_.resize(level.edits);
  written_ = level.written;
  written_edits_ = level.written_edits;
  levels_.pop_back();
  DropWritten();
}

// What the innermost level both made and wrote can never be pending again. A level begins and a
// write ends between changes, so the keys and the edits that go are those of whole changes.
void PendingHits::DropWritten() {
  const size_t first_own = levels_.empty() ? 0 : levels_.back().size;
  const size_t first_own_edit = levels_.empty() ? 0 : levels_.back().edits;
  if (written_ > first_own) {
    log_.erase(log_.begin() + static_cast<ptrdiff_t>(first_own),
               log_.begin() + static_cast<ptrdiff_t>(written_));
    edits_.erase(edits_.begin() + static_cast<ptrdiff_t>(first_own_edit),
                 edits_.begin() + static_cast<ptrdiff_t>(written_edits_));
    written_ = first_own;
    written_edits_ = first_own_edit;
  }
  if (log_.empty() && packed_keys_.Count() > 0) {
    Release(log_);
    Release(edits_);
    Release(positions_);
    packed_keys_ = {};
  }
}

}  // namespace kestrune::engine
