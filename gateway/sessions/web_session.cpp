/*
 * Leads a request from the visitor's address to a session, and from its alias to a connection,
 * once access has been checked. SessionList counts the requests in each session, and only a
 * session with none can be removed. Its lock is not held while a request is answered, so visitors
 * do not wait for each other there.
 */
#include "gateway/sessions/web_session.h"

#include <algorithm>

#include "gateway/base/gateway_error.h"
#include "gateway/pages/front_pages.h"

namespace kestrune::gateway {

void WebSession::Dispatch(RequestContext& context, const Request& request,
                          const Configuration& configuration) {
  if (request.alias.empty()) {
    if (!context.CheckAccess(configuration.options.access_list)) return;
    PageWriter page(context);
    return ShowInfobaseList(page, request, configuration);
  }
  const VirezuduEntry* entry = configuration.FindVirezuduEntry(request.alias);
  if (entry == nullptr) {
    Raise(ErrorCode::REQUEST, 0, {Source::REQUESTS, 96},
          "Failed to find infobase alias -- " + request.alias);
  }
  // Every time: the list may have changed, and a connection serves all aliases of its path.
  if (!context.CheckAccess(entry->access_list)) return;
  ConnectionTo(*entry).Dispatch(context, request, configuration);
}

VirezuduConnection& WebSession::ConnectionTo(const VirezuduEntry& entry) {
  const std::lock_guard lock(mutex_);
  // The connection is built only when the path is new. Later insertions do not move it, so the
  // reference can be used after the lock is released.
  return connections_.try_emplace(entry.path, entry).first->second;
}

void SessionList::Serve(RequestContext& context, const Request& request,
                        const Configuration& configuration) {
  const auto release = [this](Slot* slot) {
    const std::lock_guard lock(mutex_);
    Touch(*slot, -1);
  };
  // The session is counted as in use here, and `release` counts it down on every way out, errors
  // too. Until then it cannot be removed, so the pointer stays good.
  const std::unique_ptr<Slot, decltype(release)> slot(&FindOrCreateSession(request.remote_address),
                                                      release);
  slot->session.Dispatch(context, request, configuration);
}

void SessionList::RemoveIdleSession(platform::Milliseconds limit) {
  Slots::node_type removed;  // Closing its infobases takes time, so it goes after the lock.
  const std::lock_guard lock(mutex_);
  const platform::Milliseconds now = platform::TickCount();
  const auto idle = std::ranges::find_if(slots_, [&](const auto& named) {
    // With a limit of 60000, a session last used 60000 ago stays, and one last used 60001 ago may
    // go.
    return named.second.in_use == 0 && now - named.second.last_use > limit;
  });
  if (idle != slots_.end()) removed = slots_.extract(idle);
}

SessionList::Slot& SessionList::FindOrCreateSession(const std::string& remote_address) {
  const std::lock_guard lock(mutex_);
  Slot& slot = slots_[remote_address];
  Touch(slot, +1);
  return slot;
}

// The caller must hold mutex_. The time is set at the start and at the end of a request, so
// idleness counts from the end of the last.
void SessionList::Touch(Slot& slot, int change_in_use) {
  slot.last_use = platform::TickCount();
  slot.in_use += change_in_use;
}

}  // namespace kestrune::gateway
