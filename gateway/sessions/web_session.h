// Visitors. The gateway knows one by the address that the web server reports.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "gateway/sessions/virezudu_connection.h"
#include "platform/system/clock.h"

namespace kestrune::gateway {

class WebSession {
 public:
  // Has the web server check the visitor's access, and answers. A refusal gets an empty reply.
  void Dispatch(RequestContext& context, const Request& request,
                const Configuration& configuration);

 private:
  VirezuduConnection& ConnectionTo(const VirezuduEntry& entry);

  const Counted counted_{Statistic::USERS};
  std::mutex mutex_;
  std::map<std::string, VirezuduConnection> connections_;  // By the infobase's path.
};

// All sessions. Any thread may use it.
class SessionList {
 public:
  // Dispatches the request to its visitor's session, which is made now if need be.
  void Serve(RequestContext& context, const Request& request, const Configuration& configuration);

  // Removes one session that has served no request for longer than `limit`, if there is one.
  void RemoveIdleSession(platform::Milliseconds limit);

 private:
  struct Slot {
    WebSession session;
    platform::Milliseconds last_use{0};
    int in_use = 0;
  };
  using Slots = std::map<std::string, Slot, std::less<>,
                         GatewayAllocator<std::pair<const std::string, Slot>>>;

  Slot& FindOrCreateSession(const std::string& remote_address);
  static void Touch(Slot& slot, int change_in_use);

  std::mutex mutex_;  // Never held together with a session's own.
  Slots slots_;       // By remote address.
};

}  // namespace kestrune::gateway
