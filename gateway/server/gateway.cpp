/*
 * Brings the gateway up and down around one Server, whose configuration and sessions the threads
 * use by reference. Start makes the threads last, when all that they need exists, and Stop ends
 * them before it frees the Server. StartGateway also calls Stop after a failure, so Stop has to
 * cope with a start that got only part of the way.
 */
#include "gateway/server/gateway.h"

#include "gateway/base/client_library.h"
#include "gateway/base/error_box.h"
#include "gateway/base/gateway_error.h"
#include "gateway/base/gateway_init.h"
#include "gateway/server/pipe_listener.h"
#include "platform/system/process.h"

namespace kestrune::gateway {
namespace {

constexpr char DEFAULT_CONFIGURATION[] = "tarngate.ini";

// What all threads work on.
struct Server {
  const Configuration configuration;
  SessionList sessions = {};
};

std::unique_ptr<Server> server;

void StartThreads() {
  // The pipe is opened first, so that a failure here is raised before any thread runs.
  auto pipe = platform::PipeServer::Listen(PIPE_NAME);
  if (!pipe) {
    Raise(ErrorCode::FILE_OPEN, platform::LastSystemError(), {Source::THREADS, 0}, PIPE_NAME);
  }
  const std::chrono::seconds idle_limit(server->configuration.options.user_cache_seconds);
  // GatewayThread takes ownership of the object and deletes it when its run is over.
  GatewayThread::Start(new SessionSweeper(server->sessions, idle_limit));
  GatewayThread::Start(new PipeListener(std::move(*pipe), server->configuration, server->sessions));
}

std::string Reason(const GatewayError& error) {
  // A pipe that cannot be opened comes here as FILE_OPEN too, and is reported like a file.
  return error.code == ErrorCode::FILE_OPEN ? texts::CANNOT_OPEN_FILE + error.text + "\n"
                                            : error.text;
}

void LogSystemRecord(std::string_view action, std::string_view result) {
  WriteLogRecord(LogType::SYSTEM, "SYSTEM", "SERVER", action, result);
}

// Answers the message of a failure.
std::optional<std::string> Start(const std::string& file_name) {
  if (!InitGatewayProcess()) return std::string(texts::CANNOT_START) + texts::UNKNOWN_ERROR;
  std::optional<std::string> refusal;
  const auto error = TryFrame([&] {
    server.reset(new Server{ReadGatewayIni(file_name)});
    OpenRequestLog(server->configuration.log);
    CreateStatistics();
    refusal = LogInAsGuest();
    // A refused login is an answer and not a raised error, so it leaves the frame through refusal
    // and gets its own wording.
    if (refusal) return;
    StartThreads();
    LogSystemRecord("Initialize", "Success");
  });
  if (error) return texts::CANNOT_START + Reason(*error);
  if (refusal) return texts::CANNOT_LOG_IN + *refusal;
  return std::nullopt;
}

// Each step lets go of something that the next one takes away.
void Stop(std::string_view action, std::string_view result) {
  GatewayThread::StopAll();
  server.reset();
  LogOutGuest();
  // Written once the threads have ended and while the log is still open. An error raised here is
  // dropped, so that the remaining steps still run.
  TryFrame([&] { LogSystemRecord(action, result); });
  FreeStatistics();
  CloseRequestLog();
  TermGatewayProcess();
}

}  // namespace

bool StartGateway(std::span<const std::string> arguments) {
  const auto failure = Start(arguments.size() >= 2 ? arguments[1] : DEFAULT_CONFIGURATION);
  if (!failure) return true;
  Stop("Initialize", "Failed");
  ShowErrorBox(*failure + "\n");
  return false;
}

void ShutDownGateway() { Stop("Terminate", "Success"); }

}  // namespace kestrune::gateway
