// httpsd: the web server in front of the gateway, and the service "HTTPS".
#include <cstdlib>
#include <iostream>

#include "platform/programs/httpsd/gateway_client.h"
#include "platform/programs/httpsd/http_server.h"
#include "platform/services/service.h"
#include "platform/system/process.h"
#include "platform/system/signals.h"

namespace kestrune::httpsd {
namespace {

using namespace platform;

constexpr char USAGE[] = R"(Usage: httpsd

The web server in front of the gateway. It passes requests under /kbx/ to the
tarngate of the same home, and rules on access-control lists. TERM or INT stops
it, and HUP has the lists read afresh; cwsmgr controls it as the service HTTPS.

Environment:
  PORT           the port to listen on (default 8080; 0 takes any free one)
  LISTEN         the address to listen on (default 127.0.0.1)
  KESTRUNE_HOME  the home (default ~/.local/state/kestrune)
)";

// A variable that is set but empty counts as unset, so PORT="" still gives 8080.
std::string Setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

// The order of the locals matters. The service's handler refers to the access lists, and the
// server's handler to both the lists and the service. Locals go in reverse order, so the server
// ends first, while what its handler uses still exists.
void Serve() {
  SignalQueue signals;
  AccessListCache access_lists;

  // Returns true for the four controls it knows and false for others. STOP only posts the
  // terminate request. The loop below ends on it, so the server is taken down on this thread and
  // not inside the handler.
  const auto service = ServiceHost::Offer(WEB_SERVICE_NAME, [&](ServiceControl control) {
    if (control == ServiceControl::STOP) SignalQueue::PostTerminate();
    if (control == CONTROL_FLUSH_ACL_CACHE) access_lists.Flush();
    // There is no proxy cache, so purging or deleting it is done at once.
    return control == ServiceControl::STOP || control == CONTROL_FLUSH_ACL_CACHE ||
           control == CONTROL_PURGE_PROXY_CACHE || control == CONTROL_DELETE_PROXY_CACHE;
  });
  if (!service) {
    throw std::runtime_error(InstanceLock::IsHeldElsewhere()
                                 ? "a web server already runs in this home"
                                 : "cannot use the home: " + SystemErrorText(LastSystemError()));
  }

  const HttpServer server(Setting("LISTEN", "127.0.0.1"), Setting("PORT", "8080"),
                          MAX_PIPE_REQUEST_SIZE, [&](const Request& request) {
                            // The state is read for each request, so a pause or its end holds from
                            // the next request on, while the server goes on listening.
                            if (service->State() == ServiceState::PAUSED) {
                              return Response{Status::UNAVAILABLE, "The service is paused.\n"};
                            }
                            return Answer(request, access_lists);
                          });
  // The constructor throws when it cannot listen, so the service never reports RUNNING without a
  // listening server. Host() is asked of the server and not put together from the settings, since
  // PORT=0 leaves the choice of port to it.
  service->SetState(ServiceState::RUNNING);
  std::cout << "Listening at http://" << server.Host() << "/kbx/" << std::endl;

  while (signals.Wait() != Signal::TERMINATE) access_lists.Flush();
  // Set before the server's destructor runs at the end of this function, so the state already
  // tells of the stop while connections are being ended.
  service->SetState(ServiceState::STOP_PENDING);
}

}  // namespace
}  // namespace kestrune::httpsd

int main(int argc, char** argv) try {
  if (argc > 1) {
    // Help that was asked for goes to standard output with exit code 0. Other arguments get the
    // same text on standard error with 2, and 1 is left for failures thrown by Serve.
    const bool asked = std::string_view(argv[1]) == "--help";
    (asked ? std::cout : std::cerr) << kestrune::httpsd::USAGE;
    return asked ? 0 : 2;
  }
  kestrune::httpsd::Serve();
  return 0;
} catch (const std::exception& error) {
  std::cerr << "httpsd: " << error.what() << "\n";
  return 1;
}
