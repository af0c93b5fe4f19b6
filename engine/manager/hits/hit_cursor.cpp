#include "engine/manager/hits/hit_cursor.h"

#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {

void HitCursor::RaiseDamagedList() { RaiseDamaged(); }

uint32_t HitCursor::ReadLongNumber() {
  uint8_t byte = *next_++;
  uint64_t value = byte & HIT_NUMBER_BITS;
  while (byte & HIT_NUMBER_CONTINUES) {
    if (next_ == end_) RaiseDamagedList();
    byte = *next_++;
    value = ((value + 1) << 7) | (byte & HIT_NUMBER_BITS);
    if (value > UINT32_MAX) RaiseDamagedList();
  }
  return static_cast<uint32_t>(value) - HIT_NUMBER_BIAS;
}

HitCursor::Item HitCursor::ReadItem() {
  HitTag tag = HitTag::NONE;
  if (next_ != end_ && *next_ < HIT_NUMBER_BIAS) tag = static_cast<HitTag>(*next_++);
  if (next_ == end_ || *next_ < HIT_NUMBER_BIAS) RaiseDamagedList();
  return {tag, ReadNumber()};
}

void HitCursor::ReadTaggedEntry() {
  const auto [tag, number] = ReadItem();
  switch (tag) {
    case HitTag::RUN: return BeginRun(number);
    case HitTag::CHILD: return Append(number);
    case HitTag::SIBLING_DEEP: MoveToSibling(number); return AppendUpToDeep();
    case HitTag::DEEP: Append(number); return AppendUpToDeep();
    default: return Ascend(number);
  }
}

void HitCursor::BeginRun(uint32_t length) {
  if (length == 0 || length > MAX_HIT_NUMBER - components_[last_] ||
      index_ + length >= MAX_HIT_COUNT) {
    RaiseDamagedList();
  }
  ++components_[last_];
  run_left_ = length - 1;
}

void HitCursor::MoveToSibling(uint32_t delta) {
  if (delta == 0) RaiseDamagedList();
  AddToLast(delta);
}

void HitCursor::Append(uint32_t component) {
  if (last_ + 1 == MAX_HIT_DEPTH) RaiseDamagedList();
  components_[++last_] = component;
}

void HitCursor::AppendUpToDeep() {
  Item item;
  do {
    item = ReadItem();
    Append(item.number);
  } while (item.tag == HitTag::NONE);
  if (item.tag != HitTag::DEEP) RaiseDamagedList();
}

// The backward reader trusts the components that are named as left behind, so they are compared.
void HitCursor::Ascend(uint32_t deepest) {
  Item item{HitTag::NONE, deepest};
  while (item.tag == HitTag::NONE) {
    if (last_ == 0 || item.number != components_[last_]) RaiseDamagedList();
    --last_;
    item = ReadItem();
  }
  if (item.tag != HitTag::UP && item.tag != HitTag::CHILD) RaiseDamagedList();
  MoveToSibling(item.number);
  if (item.tag == HitTag::CHILD) AppendUpToDeep();
}

// Reading backward only ever meets items that were checked on the way forward.

HitCursor::Item HitCursor::ItemBefore(const uint8_t*& place) const {
  const uint8_t* const end = place;
  const auto follows_continuation = [this](const uint8_t* byte) {
    return byte != begin_ && (byte[-1] & HIT_NUMBER_CONTINUES);
  };

  --place;
  while (follows_continuation(place)) --place;
  uint32_t value = *place & HIT_NUMBER_BITS;
  for (const uint8_t* byte = place + 1; byte != end; ++byte) {
    value = ((value + 1) << 7) | (*byte & HIT_NUMBER_BITS);
  }

  // A small byte may also be the end of a longer number.
  HitTag tag = HitTag::NONE;
  if (place != begin_ && place[-1] < HIT_NUMBER_BIAS && !follows_continuation(place - 1)) {
    tag = static_cast<HitTag>(*--place);
  }
  return {tag, value - HIT_NUMBER_BIAS};
}

uint32_t HitCursor::EntriesReadOfItem() const {
  const uint8_t* place = next_;
  const Item item = ItemBefore(place);
  return item.tag == HitTag::RUN ? item.number - run_left_ : 1;
}

// Goes back to the entry before the current run, or before the current entry.
void HitCursor::UndoItem() {
  Item item = ItemBefore(next_);
  if (item.tag == HitTag::RUN) {
    const uint32_t read = item.number - run_left_;
    components_[last_] -= read;
    index_ -= read;
    run_left_ = 0;
    return;
  }

  --index_;
  if (item.tag == HitTag::CHILD) {
    --last_;
    return;
  }
  if (item.tag == HitTag::DEEP) {
    do {
      --last_;
      item = ItemBefore(next_);
    } while (item.tag == HitTag::NONE);
    if (item.tag == HitTag::DEEP) {
      --last_;
      return;
    }
  }
  components_[last_] -= item.number;
  if (item.tag == HitTag::UP || item.tag == HitTag::CHILD) RestoreAbandoned();
}

void HitCursor::RestoreAbandoned() {
  Item item;
  do {
    item = ItemBefore(next_);
    components_[++last_] = item.number;
  } while (item.tag == HitTag::NONE);
}

bool HitCursor::SkipBack(uint32_t count) {
  while (count > 0) {
    if (index_ < 0) return false;
    at_end_ = false;
    const uint32_t read = EntriesReadOfItem();
    if (count < read) {
      components_[last_] -= count;
      run_left_ += count;
      index_ -= count;
      break;
    }
    UndoItem();
    count -= read;
  }
  return true;
}

int HitCursor::Locate(Position position) {
  at_end_ = false;
  while (index_ >= 0 && Compare(position) >= 0) UndoItem();
  if (index_ < 0) ReadEntry();
  return SkipTo(position);
}

HitCursor::Head HitCursor::ReadSoFar() const {
  if (index_ < 0) return {{}, 0};
  const uint8_t* item_start = next_;
  const Item item = ItemBefore(item_start);
  if (item.tag == HitTag::RUN) return {{begin_, item_start}, item.number - run_left_};
  if (item.tag == HitTag::NONE && item.number == 1) return {{begin_, item_start}, 1};
  return {{begin_, next_}, 0};
}

}  // namespace kestrune::engine
