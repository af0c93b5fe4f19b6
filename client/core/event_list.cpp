/*
 * Keeps an infobase's event handlers in a list and calls them when an event fires. A registration
 * is a pool object, and deleting it both unlinks it and frees its block. The serials that Add
 * gives out let FireEvent find its place anew after a handler returns.
 */
#include "client/core/event_list.h"

#include "client/core/virezudu_handle.h"

using namespace kestrune::client;

struct EventRegistration : ListedHandle {
  EventRegistration(EventHandler function, void* value) : handler(function), user_value(value) {}

  EventHandler handler;
  void* user_value;
  uint64_t serial = 0;  // Rises along the list.
};

namespace kestrune::client {

// Each call deletes the first registration, which unlinks itself, so the loop ends. The pool must
// still be alive here.
EventList::~EventList() { registrations_.CloseAll(Kbx_UnregisterEventHandler); }

void EventList::Add(EventRegistration& registration) {
  registration.serial = ++added_;
  registrations_.Append(registration);
}

void EventList::FireEvent(int event, const void* data1, const void* data2) {
  // No link is kept across a call, since the handler may remove any registration.
  const uint64_t last = added_;
  uint64_t called = 0;
  // With serials 1, 2 and 3, if handler 1 removes 2 and adds 4, then 3 is called next and 4 waits
  // for the next event.
  const auto is_next = [&](const EventRegistration& registration) {
    return registration.serial > called && registration.serial <= last;
  };
  while (const EventRegistration* next = registrations_.Find(is_next)) {
    called = next->serial;
    next->handler(next->user_value, event, data1, data2);
  }
}

}  // namespace kestrune::client

KbxStatus Kbx_RegisterEventHandler(VirezuduHandle* infobase, uint32_t, EventHandler handler,
                                   void* user_value, EventRegistration** registration) {
  return Guarded([&] {
    *registration = new (infobase->pool) EventRegistration(handler, user_value);
    infobase->events.Add(**registration);
  });
}

void Kbx_UnregisterEventHandler(EventRegistration* registration) { delete registration; }
