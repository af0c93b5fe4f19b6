#include "gateway/server/pipe_listener.h"

#include "gateway/server/request_worker.h"

namespace kestrune::gateway {
namespace {

constexpr platform::Milliseconds RETRY_PAUSE{100};
constexpr platform::Milliseconds SWEEP_INTERVAL{10'000};

}  // namespace

// Once stopped, the pipe yields the connections that were waiting, and then no more. Any other
// failure is a shortage of memory, threads or descriptors, which may pass.
void PipeListener::Run() {
  while (ServeNextConnection() || !AwaitStop(RETRY_PAUSE)) {
  }
}

bool PipeListener::ServeNextConnection() {
  std::unique_ptr<RequestWorker> worker(new RequestWorker(configuration_, sessions_));
  if (!worker || !worker->Connect(server_)) return false;
  const auto error = TryFrame([&] { Start(worker.release()); });
  if (error) ReportError(*error);
  return !error;
}

void SessionSweeper::Run() {
  while (!AwaitStop(SWEEP_INTERVAL)) sessions_.RemoveIdleSession(idle_limit_);
}

}  // namespace kestrune::gateway
