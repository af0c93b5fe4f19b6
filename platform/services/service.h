// Services: programs that run in the background and take controls through a pipe of their home.
// Only the service's own user and root can reach that pipe.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/services/program.h"
#include "platform/system/pipe.h"

namespace kestrune::platform {

enum class ServiceState : uint32_t {
  STOPPED = 1,
  START_PENDING,
  STOP_PENDING,
  RUNNING,
  CONTINUE_PENDING,
  PAUSE_PENDING,
  PAUSED,
};

// Codes from 128 up are a service's own.
enum class ServiceControl : uint32_t { STOP = 1, PAUSE, CONTINUE, INTERROGATE };

// The web server's service, and its own controls.
constexpr char WEB_SERVICE_NAME[] = "HTTPS";
constexpr ServiceControl CONTROL_FLUSH_ACL_CACHE{128};
constexpr ServiceControl CONTROL_PURGE_PROXY_CACHE{129};
constexpr ServiceControl CONTROL_DELETE_PROXY_CACHE{130};

struct ServiceStatus {
  static constexpr uint32_t ACCEPTS_STOP = 1;
  static constexpr uint32_t ACCEPTS_PAUSE_AND_CONTINUE = 2;

  ServiceState state = ServiceState::STOPPED;
  uint32_t controls_accepted = 0;
  uint32_t check_point = 0;     // Moves while a pending change makes progress.
  Milliseconds wait_hint = {};  // When to ask again about a pending change.
};

// A service as its manager sees it. A call that fails leaves its reason in LastSystemError().
class Service {
 public:
  // Null when no such service is installed, or this user may not control it.
  static std::unique_ptr<Service> Open(const std::string& name);

  virtual ~Service() = default;
  virtual std::optional<ServiceStatus> Status() = 0;
  // Starts the program detached. What it prints goes to the home's "events.log".
  virtual bool Start() = 0;
  virtual bool Control(ServiceControl control) = 0;
};

// The service's own side: takes controls on a thread of its own, until it is destroyed.
class ServiceHost {
 public:
  // Hears STOP, and the service's own controls while it runs; answers whether it knows the code.
  using Handler = std::function<bool(ServiceControl)>;

  // Null when the service cannot be offered, as when it already runs (see InstanceLock).
  static std::unique_ptr<ServiceHost> Offer(const std::string& name, Handler handler);
  ServiceHost(PipeServer server, Handler handler);
  ~ServiceHost();

  // A service begins as START_PENDING, and says when it runs. Controls make the later changes.
  void SetState(ServiceState state) { state_ = state; }
  ServiceState State() const { return state_; }

 private:
  void Serve();
  int Obey(ServiceControl control);

  PipeServer server_;
  Handler handler_;
  std::atomic<ServiceState> state_ = ServiceState::START_PENDING;
  std::atomic<bool> done_ = false;
  std::thread thread_;
};

}  // namespace kestrune::platform
