/*
 * Edits a page of connection slots in place and keeps a doubly linked queue of slot numbers inside
 * it, with slot 1 as the fixed end of the ring. Enqueue, Dequeue and Holder follow links through a
 * range check, while IsSound and Rebuild read them raw, since they must get through a damaged
 * page. Rebuild starts from an empty page, copies the slots over and only then links them, so that
 * modes are settled before the queue is made.
 */
#include "engine/storage/files/registry_page.h"

#include <algorithm>

#include "engine/storage/pages/damage.h"

namespace kestrune::engine {
namespace {

constexpr size_t SLOT_SIZE = 32;
constexpr size_t PREVIOUS = 8;
constexpr size_t NEXT = 9;
constexpr size_t LOG_NUMBER = 10;
constexpr size_t MODE = 11;
constexpr size_t NAME = 12;
// The name field runs from byte 12 to 31; 19 characters leave its last byte zero.
constexpr size_t MAX_NAME_LENGTH = 19;

constexpr uint8_t SENTINEL = 1;

bool IsMode(uint8_t mode) {
  return mode >= static_cast<uint8_t>(ConnectionMode::REGISTERED) &&
         mode <= static_cast<uint8_t>(ConnectionMode::COMMITTING);
}

bool IsConnectionId(uint8_t id) { return id >= FIRST_CONNECTION_ID && id <= LAST_CONNECTION_ID; }

}  // namespace

RegistryPage::RegistryPage() {
  DiskPage(bytes_).SetKind(PageKind::REGISTRY);
  // An empty ring is slot 1 linked to itself, so adding and removing need no special case for an
  // empty queue.
  Byte(SENTINEL, PREVIOUS) = Byte(SENTINEL, NEXT) = SENTINEL;
}

uint8_t& RegistryPage::Byte(uint16_t id, size_t field) { return bytes_.at(id * SLOT_SIZE + field); }

uint8_t RegistryPage::RawByte(uint16_t id, size_t field) const {
  return bytes_[id * SLOT_SIZE + field];
}

uint8_t RegistryPage::Link(uint16_t id, size_t field) const {
  const uint8_t link = LoadU8(bytes_, id * SLOT_SIZE + field);
  CheckSound(link >= SENTINEL && link <= LAST_CONNECTION_ID);
  return link;
}

bool RegistryPage::IsInUse(uint16_t id) const {
  return id >= FIRST_CONNECTION_ID && id <= LAST_CONNECTION_ID &&
         bytes_[id * SLOT_SIZE + NAME] != 0;
}

ConnectionSlot RegistryPage::Slot(uint16_t id) const {
  const ByteView slot = Slice(ByteView(bytes_), id * SLOT_SIZE, SLOT_SIZE);
  return {std::string(TextInField(Slice(slot, NAME, MAX_NAME_LENGTH))), ConnectionMode{slot[MODE]},
          slot[LOG_NUMBER]};
}

// Leaves the links alone: a slot given mode 2 or 3 here is sound only once it is queued too.
void RegistryPage::SetSlot(uint16_t id, const ConnectionSlot& slot) {
  Byte(id, LOG_NUMBER) = slot.log_number;
  Byte(id, MODE) = static_cast<uint8_t>(slot.mode);
  const ByteSpan name = Slice(ByteSpan(bytes_), id * SLOT_SIZE + NAME, MAX_NAME_LENGTH + 1);
  // Clears all 20 bytes, so that a shorter name leaves no tail of the one before.
  std::ranges::fill(name, 0);
  StoreBytes(name, 0, AsBytes(std::string_view(slot.user_name).substr(0, MAX_NAME_LENGTH)));
}

uint16_t RegistryPage::Holder() const {
  const uint8_t first = Link(SENTINEL, NEXT);
  if (first == SENTINEL) return 0;
  CheckSound(IsInUse(first));
  return first;
}

// Dequeuing first moves a connection that already waits to the tail instead of linking it twice.
// With 5 alone in the queue, Enqueue(7) sets 7's links to 5 and 1, then 5's next and slot 1's
// previous to 7.
void RegistryPage::Enqueue(uint16_t id) {
  Dequeue(id);
  const uint8_t last = Link(SENTINEL, PREVIOUS);
  Byte(id, PREVIOUS) = last;
  Byte(id, NEXT) = SENTINEL;
  Byte(id, MODE) = static_cast<uint8_t>(ConnectionMode::EDITING);
  Byte(last, NEXT) = Byte(SENTINEL, PREVIOUS) = static_cast<uint8_t>(id);
}

void RegistryPage::Dequeue(uint16_t id) {
  // A queued slot's links are at least 1, so a zero means that it is not in the ring.
  if (Byte(id, NEXT) != 0) {
    const uint8_t previous = Link(id, PREVIOUS);
    const uint8_t next = Link(id, NEXT);
    Byte(previous, NEXT) = next;
    Byte(next, PREVIOUS) = previous;
  }
  Byte(id, PREVIOUS) = Byte(id, NEXT) = 0;
  Byte(id, MODE) = static_cast<uint8_t>(ConnectionMode::REGISTERED);
}

bool RegistryPage::IsSound() const {
  if (Load<PageKind>(bytes_, DiskPage::KIND_OFFSET) != PageKind::REGISTRY) return false;
  size_t queued = 0;
  for (uint16_t id = FIRST_CONNECTION_ID; id <= LAST_CONNECTION_ID; ++id) {
    const uint8_t mode = RawByte(id, MODE);
    const bool linked = RawByte(id, PREVIOUS) != 0 || RawByte(id, NEXT) != 0;
    if (!IsInUse(id)) {
      if (linked || mode != 0) return false;
      continue;
    }
    const bool in_queue = mode >= static_cast<uint8_t>(ConnectionMode::EDITING);
    if (!IsMode(mode) || linked != in_queue) return false;
    queued += in_queue;
  }
  const std::vector<uint16_t> queue = SoundHeadOfQueue();
  const uint8_t last = queue.empty() ? SENTINEL : static_cast<uint8_t>(queue.back());
  // The walk stops at the first bad link, so it must have met as many members as there are slots
  // in mode 2 or 3: two met out of three queued means a broken ring.
  return queue.size() == queued && RawByte(last, NEXT) == SENTINEL &&
         RawByte(SENTINEL, PREVIOUS) == last;
}

// The queue from its head, for as long as each member is in use, is met once, and links back to
// the one before it.
std::vector<uint16_t> RegistryPage::SoundHeadOfQueue() const {
  std::vector<uint16_t> queue;
  // The range test comes first, because a damaged link can be as high as 255, whose slot would lie
  // beyond the page. Slot 1 is no connection id, so coming back to it ends the walk.
  for (uint8_t previous = SENTINEL, at = RawByte(SENTINEL, NEXT);
       IsConnectionId(at) && IsInUse(at) && RawByte(at, PREVIOUS) == previous &&
       std::ranges::find(queue, at) == queue.end();
       previous = at, at = RawByte(at, NEXT)) {
    queue.push_back(at);
  }
  return queue;
}

void RegistryPage::Rebuild(const std::function<bool(uint16_t id)>& is_alive,
                           const std::function<bool(uint8_t log_number)>& has_log) {
  const RegistryPage old = *this;
  *this = RegistryPage();
  for (uint16_t id = FIRST_CONNECTION_ID; id <= LAST_CONNECTION_ID; ++id) {
    ConnectionSlot slot = old.Slot(id);
    const bool alive = is_alive(id);
    if (slot.user_name.empty() && !alive) continue;
    // An empty name marks a free slot, so without the blank a live connection would lose its
    // place.
    if (slot.user_name.empty()) slot.user_name = " ";
    if (!IsMode(static_cast<uint8_t>(slot.mode))) {
      const bool may_be_committing = slot.log_number != NO_LOG_NUMBER && has_log(slot.log_number);
      slot.mode = may_be_committing ? ConnectionMode::COMMITTING : ConnectionMode::REGISTERED;
    }
    SetSlot(id, slot);
  }

  std::vector<uint16_t> queue = old.SoundHeadOfQueue();
  for (const ConnectionMode mode : {ConnectionMode::COMMITTING, ConnectionMode::EDITING}) {
    for (uint16_t id = FIRST_CONNECTION_ID; id <= LAST_CONNECTION_ID; ++id) {
      if (IsInUse(id) && Slot(id).mode == mode && std::ranges::find(queue, id) == queue.end()) {
        queue.push_back(id);
      }
    }
  }
  // Each id here is in use on the new page and still has zero links, as SetSlot writes none.
  for (const uint16_t id : queue) Append(id);
}

// Like Enqueue, but a connection that was committing stays so.
void RegistryPage::Append(uint16_t id) {
  const uint8_t last = Byte(SENTINEL, PREVIOUS);
  Byte(id, PREVIOUS) = last;
  Byte(id, NEXT) = SENTINEL;
  // Mode 1 is raised to 2, since a queued slot may not stay merely registered; 2 and 3 are kept.
  Byte(id, MODE) = std::max(Byte(id, MODE), static_cast<uint8_t>(ConnectionMode::EDITING));
  Byte(last, NEXT) = Byte(SENTINEL, PREVIOUS) = static_cast<uint8_t>(id);
}

}  // namespace kestrune::engine
