#pragma once

#include "gateway/base/gateway_error.h"
#include "gateway/server/gateway_thread.h"
#include "gateway/sessions/web_session.h"

namespace kestrune::gateway {

// Serves one connection of the web server to its end, even during a shut-down.
class RequestWorker : public GatewayThread {
 public:
  RequestWorker(const Configuration& configuration, SessionList& sessions)
      : configuration_(configuration), sessions_(sessions) {}

  bool Connect(platform::PipeServer& server) { return context_.Connect(server); }

 private:
  void Run() override;
  void HandleRequest();
  void SendError(const GatewayError& error);

  const Configuration& configuration_;
  SessionList& sessions_;
  RequestContext context_;
};

// Counts and logs an error. Answers the text that describes it: "(code:value:source:line) text".
std::string ReportError(const GatewayError& error);

}  // namespace kestrune::gateway
