#include "engine/manager/content/text_numbers.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace kestrune::engine {

uint32_t TextNumbers::NumberOf(std::string_view text) {
  if (2 * Count() >= slots_.size()) Grow();
  const auto hash = static_cast<uint32_t>(std::hash<std::string_view>()(text));
  Slot& slot = SlotFor(hash, text);
  if (slot.number == FREE) {
    texts_.resize(starts_.back());  // It is longer if memory ran out between the next two lines.
    texts_ += text;
    starts_.push_back(texts_.size());
    slot = {hash, static_cast<uint32_t>(Count() - 1)};
  }
  return slot.number;
}

TextNumbers::Slot& TextNumbers::SlotFor(uint32_t hash, std::string_view text) {
  for (size_t index = hash;; ++index) {
    Slot& slot = slots_[index & (slots_.size() - 1)];
    if (slot.number == FREE || (slot.hash == hash && (*this)[slot.number] == text)) return slot;
  }
}

void TextNumbers::Grow() {
  constexpr size_t FIRST_SIZE = 256;
  std::vector<Slot> larger(std::max(2 * slots_.size(), FIRST_SIZE));
  for (const Slot& slot : std::exchange(slots_, std::move(larger))) {
    if (slot.number != FREE) SlotFor(slot.hash, (*this)[slot.number]) = slot;
  }
}

}  // namespace kestrune::engine
