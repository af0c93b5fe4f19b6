/*
 * Codes ascending positions as differences from the previous one. Successors are held back as a
 * count while their run can grow, and must be written before any other item; Close writes the last
 * of them and hands the bytes to a set.
 */
#include "engine/manager/hits/hit_set_writer.h"

#include <algorithm>
#include <utility>

#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {

HitSetWriter::HitSetWriter(const HitCursor& cursor)
    : last_(cursor.Current().size() - 1), count_(cursor.Index() + 1) {
  const HitCursor::Head head = cursor.ReadSoFar();
  coded_.assign(head.settled.begin(), head.settled.end());
  successors_ = head.successors;
  std::ranges::copy(cursor.Current(), components_.begin());
}

// `successors_` stays 0, so a position that adjoins `last` starts a new item and the bytes taken
// over are left as they are.
HitSetWriter::HitSetWriter(ByteView coded, uint32_t last, uint64_t count, size_t more)
    : count_(count) {
  coded_.reserve(coded.size() + more);
  coded_.assign(coded.begin(), coded.end());
  components_[0] = last;
}

HitSet HitSetWriter::Close() {
  if (count_ > MAX_HIT_COUNT) RaiseDamaged();
  WriteSuccessors();
  return HitSet(std::move(coded_), static_cast<uint32_t>(count_));
}

void HitSetWriter::RefusePosition() { Throw(IMPOSSIBLE_ARGUMENT); }

size_t HitSetWriter::SpellLongNumber(uint32_t number, LongNumber& bytes) {
  if (number > MAX_HIT_NUMBER) RefusePosition();
  size_t first = bytes.size();
  // Lowering the value at each further byte starts the longer spellings where the shorter ones
  // end. A sum of 300 leaves 2 after the shift, lowered to 1; the next shift gives 0, so it takes
  // two bytes.
  uint32_t value = number + HIT_NUMBER_BIAS;
  bytes[--first] = value & HIT_NUMBER_BITS;
  while (value >>= 7) bytes[--first] = (--value & HIT_NUMBER_BITS) | HIT_NUMBER_CONTINUES;
  return first;
}

void HitSetWriter::AppendIntervals(std::span<const uint32_t> edges) {
  if (last_ != 0) RefusePosition();
  uint32_t last = components_[0], successors = successors_;
  uint64_t count = count_;
  for (size_t i = 0; i < edges.size();) {
    const size_t end = std::min(edges.size(), i + 2 * INTERVALS_AT_A_TIME);
    const size_t used = coded_.size();
    // Makes room for the largest coding of each interval, as Room checks no bounds; the resize
    // after the loop cuts off what was not used.
    coded_.resize(used + (end - i) / 2 * MAX_INTERVAL_SIZE);
    Room room{coded_.data() + used};
    for (; i < end; i += 2) {
      const uint32_t first = edges[i], behind = edges[i + 1];
      if (first >= behind) continue;
      // Equality passes, so that a new writer, whose `last` is 0, can take position 0. After 3,
      // the edges 5 and 9 write the difference 2, leave 3 successors pending and add 4 to the
      // count.
      if (first < last || behind - 1 > MAX_HIT_NUMBER) RefusePosition();
      PutSibling(room, {last, successors}, first);
      successors += behind - 1 - first;
      last = behind - 1;
      count += behind - first;
    }
    coded_.resize(room.next - coded_.data());
  }
  components_[0] = last;
  successors_ = successors;
  count_ = count;
}

void HitSetWriter::WriteItem(HitTag tag, uint32_t number) {
  coded_.push_back(static_cast<uint8_t>(tag));
  WriteNumber(number);
}

void HitSetWriter::WriteDeepEnd(Position components) {
  for (uint32_t component : components.first(components.size() - 1)) WriteNumber(component);
  WriteItem(HitTag::DEEP, components.back());
}

// Writes an entry that is no sibling of the previous one, from which it parts at the index `fork`.
void HitSetWriter::WriteBranch(Position position, size_t fork) {
  // From (2, 5), (2, 5, 3) is CHILD 3 and (2, 7, 1) is SIBLING_DEEP 2, DEEP 1. From (2, 5, 8), (3)
  // is UP 8, the number 5, then UP 1: the components left behind are spelled out, deepest first.
  const Position deeper = position.subspan(fork + 1);
  if (fork > last_) {
    WriteItem(deeper.empty() ? HitTag::CHILD : HitTag::DEEP, position[fork]);
  } else if (fork == last_) {
    WriteItem(HitTag::SIBLING_DEEP, position[fork] - components_[fork]);
  } else {
    WriteItem(HitTag::UP, components_[last_]);
    for (size_t i = last_ - 1; i > fork; --i) WriteNumber(components_[i]);
    WriteItem(deeper.empty() ? HitTag::UP : HitTag::CHILD, position[fork] - components_[fork]);
  }
  if (!deeper.empty()) WriteDeepEnd(deeper);
}

void HitSetWriter::MoveTo(Position position) {
  static constexpr uint32_t STARTING_POINT[] = {0};
  if (position.empty()) position = STARTING_POINT;
  const Position previous(components_.data(), last_ + 1);
  if (position.size() > MAX_HIT_DEPTH || ComparePositions(position, previous) < 0 ||
      std::ranges::max(position) > MAX_HIT_NUMBER) {
    RefusePosition();
  }

  const size_t fork = std::ranges::mismatch(position, previous).in1 - position.begin();
  // A repeated position has no mismatch and also comes here, as a difference of 0.
  if (position.size() == previous.size() && fork >= last_) return MoveToSibling(position.back());
  // `components_` already includes the pending successors, so they must precede the branch.
  // WriteBranch still needs the old components, which are replaced after it.
  WriteSuccessors();
  WriteBranch(position, fork);
  std::ranges::copy(position, components_.begin());
  last_ = position.size() - 1;
}

}  // namespace kestrune::engine
