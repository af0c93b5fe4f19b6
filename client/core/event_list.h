// The event handlers of one infobase.
#pragma once

#include <kbx.h>

#include "client/core/handle_list.h"

namespace kestrune::client {

class EventList {
 public:
  EventList() = default;
  ~EventList();

  // Takes `registration` over. It is removed by deleting it.
  void Add(EventRegistration& registration);

  // Calls the handlers in the order of their registration. They may add and remove handlers.
  void FireEvent(int event, const void* data1 = nullptr, const void* data2 = nullptr);

 private:
  HandleList<EventRegistration> registrations_;
  uint64_t added_ = 0;
};

}  // namespace kestrune::client
