#pragma once

#include <utility>

namespace kestrune::platform {

// Owns a file descriptor. For the platform layer's own use.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int number) : number_(number) {}
  Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, NONE)) {}
  Descriptor& operator=(Descriptor other) noexcept {
    std::swap(number_, other.number_);
    return *this;
  }
  ~Descriptor();

  explicit operator bool() const { return number_ != NONE; }
  int Number() const { return number_; }

  // False when the system reports an error. The descriptor is gone either way.
  bool Close();
  // Hands the descriptor to another owner.
  int Release() { return std::exchange(number_, NONE); }

 private:
  static constexpr int NONE = -1;

  int number_ = NONE;
};

}  // namespace kestrune::platform
