// One exchange to a connection:   control   ->   | error (0: done) | state |   all u32.
#include "platform/services/service.h"

#include <cerrno>

#include "platform/system/file.h"
#include "platform/system/home.h"

namespace kestrune::platform {
namespace {

constexpr Milliseconds PIPE_TIMEOUT{2000};
constexpr Milliseconds WAIT_HINT{100};
// A change that has been pending for this long no longer counts as making progress.
constexpr uint32_t LAST_CHECK_POINT = 150;
constexpr size_t REPLY_SIZE = 8;

std::string PipeName(const std::string& service) { return service + ".service"; }

bool IsSteady(ServiceState state) {
  return state == ServiceState::RUNNING || state == ServiceState::PAUSED;
}

class InstalledService : public Service {
 public:
  InstalledService(std::string name, std::string program)
      : name_(std::move(name)), program_(std::move(program)) {}

  std::optional<ServiceStatus> Status() override {
    const auto reply = Exchange(ServiceControl::INTERROGATE);
    if (!reply && errno != ESRCH) return std::nullopt;
    if (reply) has_answered_ = true;
    ServiceStatus status = {.state = reply ? *reply : SilentState()};

    if (IsSteady(status.state)) {
      status.controls_accepted =
          ServiceStatus::ACCEPTS_STOP | ServiceStatus::ACCEPTS_PAUSE_AND_CONTINUE;
    } else if (status.state != ServiceState::STOPPED) {
      status.check_point = std::min(++check_point_, LAST_CHECK_POINT);
      status.wait_hint = WAIT_HINT;
    }
    return status;
  }

  bool Start() override {
    if (Exchange(ServiceControl::INTERROGATE)) {
      errno = EALREADY;
      return false;
    }
    check_point_ = 0;
    has_answered_ = false;
    started_ = Program::StartDetached(program_, {}, InHome("events.log"));
    return started_.has_value();
  }

  bool Control(ServiceControl control) override {
    check_point_ = 0;
    return Exchange(control).has_value();
  }

 private:
  // A program started here is silent before it offers its pipe, and again just before it ends.
  ServiceState SilentState() {
    if (!started_ || !started_->IsRunning()) return ServiceState::STOPPED;
    return has_answered_ ? ServiceState::STOP_PENDING : ServiceState::START_PENDING;
  }

  // The state after the control. A service that is not there is the error ESRCH.
  std::optional<ServiceState> Exchange(ServiceControl control) {
    Bytes request;
    AppendU32(request, static_cast<uint32_t>(control));
    auto pipe = Pipe::Connect(PipeName(name_), PIPE_TIMEOUT);
    const ByteView reply = pipe && pipe->Write(request) ? pipe->ReadMessage() : ByteView();
    if (reply.size() != REPLY_SIZE) {
      const bool ended = pipe && pipe->EndedInOrder();
      errno = ended || (errno != EAGAIN && errno != EACCES) ? ESRCH : errno;
      return std::nullopt;
    }
    errno = static_cast<int>(LoadU32(reply, 0));
    if (errno != 0) return std::nullopt;
    return ServiceState{LoadU32(reply, 4)};
  }

  std::string name_;
  std::string program_;
  std::optional<Program> started_;
  bool has_answered_ = false;
  uint32_t check_point_ = 0;
};

}  // namespace

std::unique_ptr<Service> Service::Open(const std::string& name) {
  const std::string program = Program::PathOfSibling("httpsd");
  errno = ENOENT;
  if (name != WEB_SERVICE_NAME || !FileExists(program) || !OpenPrivateFolder()) return nullptr;
  return std::make_unique<InstalledService>(name, program);
}

std::unique_ptr<ServiceHost> ServiceHost::Offer(const std::string& name, Handler handler) {
  auto server = PipeServer::Listen(PipeName(name));
  if (!server) return nullptr;
  return std::make_unique<ServiceHost>(std::move(*server), std::move(handler));
}

ServiceHost::ServiceHost(PipeServer server, Handler handler)
    : server_(std::move(server)), handler_(std::move(handler)), thread_([this] { Serve(); }) {}

ServiceHost::~ServiceHost() {
  done_ = true;
  server_.Stop();
  thread_.join();
}

void ServiceHost::Serve() {
  while (!done_) {
    auto pipe = server_.Accept(PIPE_TIMEOUT);
    const ByteView request = pipe ? pipe->ReadMessage() : ByteView();
    if (request.size() != sizeof(ServiceControl)) {
      if (!done_) Sleep(WAIT_HINT);  // Out of descriptors, perhaps: do not spin.
      continue;
    }
    Bytes reply;
    AppendU32(reply, Obey(ServiceControl{LoadU32(request, 0)}));
    AppendU32(reply, static_cast<uint32_t>(State()));
    pipe->Write(reply);
    pipe->Disconnect();
  }
}

// Answers 0, or the error that refuses the control.
int ServiceHost::Obey(ServiceControl control) {
  if (control == ServiceControl::INTERROGATE) return 0;
  if (!IsSteady(state_)) return EBUSY;
  switch (control) {
    case ServiceControl::PAUSE: state_ = ServiceState::PAUSED; return 0;
    case ServiceControl::CONTINUE: state_ = ServiceState::RUNNING; return 0;
    case ServiceControl::STOP: state_ = ServiceState::STOP_PENDING; break;
    default: break;
  }
  return handler_(control) ? 0 : EINVAL;
}

}  // namespace kestrune::platform
