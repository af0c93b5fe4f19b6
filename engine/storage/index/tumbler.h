#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace kestrune::engine {

// A hierarchical number such as 3.16384.120, which orders records and levels. There is always room
// for another between two of them, so nothing is ever renumbered. Copies and comparisons touch only
// the components in use.
class Tumbler {
 public:
  static constexpr size_t MAX_COMPONENTS = 64;

  Tumbler() { components_[0] = 0; }
  Tumbler(std::initializer_list<uint32_t> components) : Tumbler() {
    Assign({components.begin(), components.size()});
  }
  explicit Tumbler(std::span<const uint32_t> components) : Tumbler() { Assign(components); }
  Tumbler(const Tumbler& other) { *this = other; }
  Tumbler& operator=(const Tumbler& other) {
    count_ = other.count_;
    components_[0] = other.components_[0];  // Most tumblers end here.
    for (size_t i = 1; i < count_; ++i) components_[i] = other.components_[i];
    return *this;
  }

  size_t Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  std::span<const uint32_t> Components() const { return {components_, count_}; }

  // These four need the component to exist.
  uint32_t operator[](size_t index) const { return components_[index]; }
  uint32_t& operator[](size_t index) { return components_[index]; }
  uint32_t Last() const { return components_[count_ - 1]; }
  uint32_t& Last() { return components_[count_ - 1]; }

  // These two raise "tumbler too deep" beyond MAX_COMPONENTS.
  void Append(uint32_t component) {
    if (count_ >= MAX_COMPONENTS) RaiseTooDeep();
    components_[count_++] = component;
  }
  void Assign(std::span<const uint32_t> components) {
    Clear();
    for (const uint32_t component : components) Append(component);
  }

  // Keeps at most the first `count` components.
  void Truncate(size_t count) { count_ = static_cast<uint16_t>(std::min(count, Count())); }
  void Clear() { count_ = 0; }

  // -1 or 1 at the first component that differs; else the difference of the counts.
  static int Compare(const Tumbler& a, const Tumbler& b) {
    const size_t common = std::min(a.count_, b.count_);
    for (size_t i = 0; i < common; ++i) {
      if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return a.count_ - b.count_;
  }
  friend bool operator==(const Tumbler& a, const Tumbler& b) { return Compare(a, b) == 0; }
  friend std::strong_ordering operator<=>(const Tumbler& a, const Tumbler& b) {
    return Compare(a, b) <=> 0;
  }

  // A tumbler after `low` and before `high`. One that is empty, or just 0, sets no bound.
  static Tumbler Between(const Tumbler& low, const Tumbler& high);

  // The tumbler after `tumbler` at the same depth.
  static Tumbler Next(const Tumbler& tumbler);

  // Each component followed by a full stop: "3.125."
  std::string ToString() const;

 private:
  [[noreturn]] static void RaiseTooDeep();

  uint16_t count_ = 0;
  uint32_t components_[MAX_COMPONENTS];
};

}  // namespace kestrune::engine
