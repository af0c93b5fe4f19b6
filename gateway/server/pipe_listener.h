// The two threads that run for as long as the gateway does.
#pragma once

#include "gateway/server/gateway_thread.h"
#include "gateway/sessions/web_session.h"
#include "platform/system/pipe.h"

namespace kestrune::gateway {

// Starts a RequestWorker for each connection to the pipe.
class PipeListener : public GatewayThread {
 public:
  PipeListener(platform::PipeServer server, const Configuration& configuration,
               SessionList& sessions)
      : server_(std::move(server)), configuration_(configuration), sessions_(sessions) {}

 private:
  void Run() override;
  void OnStopRequested() override { WakeListener(); }
  void WakeListener() { server_.Stop(); }
  bool ServeNextConnection();

  platform::PipeServer server_;
  const Configuration& configuration_;
  SessionList& sessions_;
};

// Every ten seconds, removes a session that has been idle for too long.
class SessionSweeper : public GatewayThread {
 public:
  SessionSweeper(SessionList& sessions, platform::Milliseconds idle_limit)
      : sessions_(sessions), idle_limit_(idle_limit) {}

 private:
  void Run() override;

  SessionList& sessions_;
  const platform::Milliseconds idle_limit_;
};

}  // namespace kestrune::gateway
