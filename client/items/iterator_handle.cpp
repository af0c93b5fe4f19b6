/*
 * Walks a list of names in both directions through a window that is refilled in batches. The
 * exports go through Deliver to Restart, Move or Find; Move steps inside the window, and at its
 * edge Resume has Extend call the subclass's Fetch for more. An empty window means that the walk
 * has no place yet, and a move then starts it. The window stays in forward order whichever way the
 * walk goes.
 */
#include "client/items/iterator_handle.h"

#include <algorithm>
#include <utility>

using namespace kestrune::client;
using namespace kestrune::protocol;
using Direction = IteratorHandle::Direction;

// `skip` counts names passed over: 0 gives the first name, 2 the third, by way of Move with 1,
// which takes two steps. The test for an empty window also keeps Move and Restart from calling
// each other without end.
const char* IteratorHandle::Restart(Direction direction, uint32_t skip) {
  StartAt(direction == Direction::FORWARD ? nullptr : START_AT_END, direction);
  return window_.empty() || skip == 0 ? Current() : Move(direction, skip - 1);
}

// Takes skip + 1 steps. If the names run out on the way, the place stays on the last name reached,
// so a move the other way goes on from there.
const char* IteratorHandle::Move(Direction direction, uint32_t skip) {
  if (window_.empty()) return Restart(direction, skip);
  do {
    if (!Step(direction)) return nullptr;
  } while (skip-- > 0);
  return Current();
}

const char* IteratorHandle::Find(const char* wanted) {
  StartAt(wanted, Direction::FORWARD);
  return Current();
}

// A name equal to the first of the batch means that the engine has begun again: after A, B, a
// second A empties the batch and starts it afresh.
void IteratorHandle::AddReported(const char* name, Names& batch) {
  if (!batch.empty() && std::string_view(name) == batch.front().data()) batch.clear();
  batch.push_back(MakeName(name));
}

void IteratorHandle::Forget() {
  window_.clear();
  current_ = 0;
  resumed_from_.clear();
}

void IteratorHandle::StartAt(const char* start, Direction direction) {
  Forget();
  if (Extend(start, 0, direction) && direction == Direction::BACKWARD) {
    // Extend has moved current_ past the batch, to 16 for 16 names; the walk starts on the last of
    // them, at 15.
    current_ = window_.size() - 1;
  }
}

bool IteratorHandle::Step(Direction direction) {
  if (direction == Direction::FORWARD) {
    if (current_ + 1 == window_.size() && !Resume(direction)) return false;
    ++current_;
  } else {
    if (current_ == 0 && !Resume(direction)) return false;
    --current_;
  }
  return true;
}

// In a damaged file a name may lead back to an earlier one, and the walk would never end.
bool IteratorHandle::Resume(Direction direction) {
  // After a turn the walk rightly passes the same names again, so the record starts over.
  if (std::exchange(resumed_towards_, direction) != direction) resumed_from_.clear();
  const std::pmr::string name = Current();
  if (resumed_from_.contains(name)) {
    ThrowClientError(SetErrorText("The infobase is damaged: its names are out of order."));
  }
  // One step on from the name, so that it does not come twice. An empty batch leaves the name
  // unrecorded, and asking again at the end is not mistaken for a loop.
  if (!Extend(name.c_str(), direction == Direction::FORWARD ? 1 : -1, direction)) return false;
  resumed_from_.insert(name);
  return true;
}

// Adds a batch at one end of the window, after making room at the other. False if it is empty.
bool IteratorHandle::Extend(const char* start, int16_t steps, Direction direction) {
  Names batch(window_.get_allocator());
  Fetch(start, steps, direction, batch);
  if (batch.empty()) return false;

  // Going forward with 32 names and current_ at 31, 16 are kept, current_ becomes 15, and Step
  // moves it to 16, the first new name.
  const size_t kept = std::min(window_.size(), WINDOW_SIZE - BATCH_SIZE);
  if (direction == Direction::FORWARD) {
    current_ -= window_.size() - kept;
    window_.erase(window_.begin(), window_.end() - kept);
    window_.insert(window_.end(), batch.begin(), batch.end());
  } else {
    window_.resize(kept);
    window_.insert(window_.begin(), batch.rbegin(), batch.rend());
    current_ += batch.size();
  }
  return true;
}

namespace {

// Running out of names becomes CLIENT_ERR_END_OF_DATA, and `name` is then left unwritten.
template <typename Move>
KbxStatus Deliver(char* name, Move move) {
  return Guarded([&]() -> KbxStatus {
    const char* reached = move();
    if (reached == nullptr) return SetClientError(CLIENT_ERR_END_OF_DATA);
    CopyName(reached, name);
    return STATUS_OK;
  });
}

}  // namespace

KbxStatus Kbx_First(IteratorHandle* iterator, uint32_t skip, char* name) {
  return Deliver(name, [&] { return iterator->Restart(Direction::FORWARD, skip); });
}

KbxStatus Kbx_Next(IteratorHandle* iterator, uint32_t skip, char* name) {
  return Deliver(name, [&] { return iterator->Move(Direction::FORWARD, skip); });
}

KbxStatus Kbx_Last(IteratorHandle* iterator, uint32_t skip, char* name) {
  return Deliver(name, [&] { return iterator->Restart(Direction::BACKWARD, skip); });
}

KbxStatus Kbx_Prev(IteratorHandle* iterator, uint32_t skip, char* name) {
  return Deliver(name, [&] { return iterator->Move(Direction::BACKWARD, skip); });
}

// The check runs inside the callable, so that Guarded catches what it throws.
KbxStatus Kbx_Find(IteratorHandle* iterator, const char* wanted, char* name) {
  return Deliver(name, [&] { return iterator->Find(CheckedName(wanted)); });
}

void Kbx_DestroyIterator(IteratorHandle* iterator) { delete iterator; }
