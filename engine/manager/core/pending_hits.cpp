#include "engine/manager/core/pending_hits.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <ranges>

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
  const Edit edit = {static_cast<uint32_t>(positions_.size()), change == HitChange::ADD};
  positions_.push_back(static_cast<uint32_t>(position.Count()));
  for (const uint32_t component : position.Components()) positions_.push_back(component);
  for (const KeyNumber key : keys) log_.push_back({key, edit});
}

Position PendingHits::PositionOf(Edit edit) const {
  return {positions_.data() + edit.position + 1, positions_[edit.position]};
}

void PendingHits::ForEach(const Visitor& visit) const {
  const auto first = log_.begin() + written_, last = log_.end();

  // A counting sort by key, which keeps the edits of each key in their order.
  std::vector<size_t> starts(packed_keys_.Count() + 1);
  for (auto entry = first; entry != last; ++entry) ++starts[entry->key + 1];
  std::partial_sum(starts.begin(), starts.end(), starts.begin());
  std::vector<Edit> edits(last - first);
  std::vector<size_t> ends = starts;
  for (auto entry = first; entry != last; ++entry) edits[ends[entry->key]++] = entry->edit;

  std::vector<KeyNumber> keys;
  for (KeyNumber key = 0; key < packed_keys_.Count(); ++key) {
    if (ends[key] > starts[key]) keys.push_back(key);
  }
  std::ranges::sort(keys, {}, [this](KeyNumber key) { return packed_keys_[key]; });
  for (const KeyNumber key : keys) {
    Report(key, std::span(edits).subspan(starts[key], ends[key] - starts[key]), visit);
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
  DropWritten();
}

void PendingHits::BeginLevel() { levels_.push_back({log_.size(), written_}); }

void PendingHits::CommitLevel() {
  if (levels_.size() <= 1) return AbortLevel();
  levels_.pop_back();
  DropWritten();
}

void PendingHits::AbortLevel() {
  if (levels_.empty()) return;
  log_.resize(levels_.back().size);
  written_ = levels_.back().written;
  levels_.pop_back();
  DropWritten();
}

// What the innermost level both made and wrote can never be pending again.
void PendingHits::DropWritten() {
  const size_t first_own = levels_.empty() ? 0 : levels_.back().size;
  if (written_ > first_own) {
    log_.erase(log_.begin() + first_own, log_.begin() + written_);
    written_ = first_own;
  }
  if (log_.empty() && packed_keys_.Count() > 0) {
    Release(log_);
    Release(positions_);
    packed_keys_ = {};
  }
}

}  // namespace kestrune::engine
