// Sends one of the engine's enumeration requests with a lambda in the place of its callback.
#pragma once

#include <exception>
#include <type_traits>

#include "client/core/engine_binding.h"

namespace kestrune::client {

template <typename Visit>
class Enumeration {
 public:
  explicit Enumeration(Visit& visit) : visit_(visit) {}

  // The engine's callbacks have two, three or four arguments before the user value.
  template <typename A, typename B>
  static int16_t Report(A a, B b, void* self) {
    return static_cast<Enumeration*>(self)->Hear(a, b);
  }
  template <typename A, typename B, typename C>
  static int16_t Report(A a, B b, C c, void* self) {
    return static_cast<Enumeration*>(self)->Hear(a, b, c);
  }
  template <typename A, typename B, typename C, typename D>
  static int16_t Report(A a, B b, C c, D d, void* self) {
    return static_cast<Enumeration*>(self)->Hear(a, b, c, d);
  }

  void RethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // An exception must not pass through the engine: it stops the walk and waits here.
  template <typename... Arguments>
  bool Hear(Arguments... arguments) noexcept {
    try {
      if constexpr (std::is_void_v<decltype(visit_(arguments...))>) {
        visit_(arguments...);
        return false;
      } else {
        return !visit_(arguments...);
      }
    } catch (...) {
      failure_ = std::current_exception();
      return true;
    }
  }

  Visit& visit_;
  std::exception_ptr failure_;
};

// `visit` takes the callback's arguments without the user value. It answers whether to go on, or
// nothing to hear everything.
template <typename Block, typename Visit>
void Enumerate(protocol::MethodCode code, protocol::EngineHandle* target, Block block,
               Visit visit) {
  Enumeration<Visit> enumeration(visit);
  block.callback = &Enumeration<Visit>::Report;
  block.user_value = &enumeration;
  Request(code, target, block);
  enumeration.RethrowFailure();
}

}  // namespace kestrune::client
