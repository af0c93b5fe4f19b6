#pragma once

#include <cstddef>
#include <vector>

namespace kestrune::engine {

// A set of small numbers, sized at run time, that knows how many it holds.
class BitSet {
 public:
  // Makes room for `size` bits, rounded up to a multiple of 16, all clear.
  void Init(size_t size) {
    bits_.assign((size + GRAIN - 1) / GRAIN * GRAIN, false);
    count_ = 0;
  }

  void Free() { *this = {}; }

  size_t Size() const { return bits_.size(); }
  size_t Count() const { return count_; }

  // A bit beyond the size reads as clear.
  bool Test(size_t bit) const { return bit < bits_.size() && bits_[bit]; }

  void Set(size_t bit) {
    if (Test(bit)) return;
    bits_.at(bit) = true;
    ++count_;
  }

  void Clear(size_t bit) {
    if (!Test(bit)) return;
    bits_[bit] = false;
    --count_;
  }

 private:
  static constexpr size_t GRAIN = 16;

  std::vector<bool> bits_;
  size_t count_ = 0;
};

}  // namespace kestrune::engine
