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
constexpr size_t MAX_NAME_LENGTH = 19;

constexpr uint8_t SENTINEL = 1;

}  // namespace

RegistryPage::RegistryPage() {
  DiskPage(bytes_).SetKind(PageKind::REGISTRY);
  Byte(SENTINEL, PREVIOUS) = Byte(SENTINEL, NEXT) = SENTINEL;
}

uint8_t& RegistryPage::Byte(uint16_t id, size_t field) { return bytes_.at(id * SLOT_SIZE + field); }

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

void RegistryPage::SetSlot(uint16_t id, const ConnectionSlot& slot) {
  Byte(id, LOG_NUMBER) = slot.log_number;
  Byte(id, MODE) = static_cast<uint8_t>(slot.mode);
  const ByteSpan name = Slice(ByteSpan(bytes_), id * SLOT_SIZE + NAME, MAX_NAME_LENGTH + 1);
  std::ranges::fill(name, 0);
  StoreBytes(name, 0, AsBytes(std::string_view(slot.user_name).substr(0, MAX_NAME_LENGTH)));
}

uint16_t RegistryPage::Holder() const {
  const uint8_t first = Link(SENTINEL, NEXT);
  if (first == SENTINEL) return 0;
  CheckSound(IsInUse(first));
  return first;
}

void RegistryPage::Enqueue(uint16_t id) {
  Dequeue(id);
  const uint8_t last = Link(SENTINEL, PREVIOUS);
  Byte(id, PREVIOUS) = last;
  Byte(id, NEXT) = SENTINEL;
  Byte(id, MODE) = static_cast<uint8_t>(ConnectionMode::EDITING);
  Byte(last, NEXT) = Byte(SENTINEL, PREVIOUS) = static_cast<uint8_t>(id);
}

void RegistryPage::Dequeue(uint16_t id) {
  if (Byte(id, NEXT) != 0) {
    const uint8_t previous = Link(id, PREVIOUS);
    const uint8_t next = Link(id, NEXT);
    Byte(previous, NEXT) = next;
    Byte(next, PREVIOUS) = previous;
  }
  Byte(id, PREVIOUS) = Byte(id, NEXT) = 0;
  Byte(id, MODE) = static_cast<uint8_t>(ConnectionMode::REGISTERED);
}

}  // namespace kestrune::engine
