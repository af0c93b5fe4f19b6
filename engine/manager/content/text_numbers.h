// Numbers texts in the order in which they are first seen. Indexing asks for every word of every
// record, so this is a hash table without nodes, of which a look-up touches little.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::engine {

class TextNumbers {
 public:
  uint32_t NumberOf(std::string_view text);

  size_t Count() const { return starts_.size() - 1; }

  // Valid until a new text is numbered.
  std::string_view operator[](uint32_t number) const {
    return {texts_.data() + starts_[number], starts_[number + 1] - starts_[number]};
  }

 private:
  static constexpr uint32_t FREE = UINT32_MAX;

  struct Slot {
    uint32_t hash = 0;
    uint32_t number = FREE;
  };

  Slot& SlotFor(uint32_t hash, std::string_view text);
  void Grow();

  std::vector<Slot> slots_;  // A power of two of them, at most half of which are taken.
  std::string texts_;
  std::vector<size_t> starts_ = {0};
};

}  // namespace kestrune::engine
