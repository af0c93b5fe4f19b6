// One exchange to a connection:   | topic | NUL | command | NUL |   ->   | 1 done, 0 refused |
#include "platform/services/conversation.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/ascii.h"

namespace kestrune::platform {
namespace {

// Both sides build the name from the device number of their standard input, so they meet only when
// they share a terminal. On device 34816, a service "help" gives "help.34816.conversation". When
// fstat fails, the zeroed structure gives 0.
std::string PipeName(const std::string& service) {
  struct stat terminal = {};
  fstat(STDIN_FILENO, &terminal);
  return service + "." + std::to_string(terminal.st_rdev) + ".conversation";
}

}  // namespace

std::optional<Conversation> Conversation::Connect(const std::string& service,
                                                  const std::string& topic, Milliseconds timeout) {
  auto pipe = Pipe::Connect(PipeName(service), timeout);
  if (!pipe) return std::nullopt;
  return Conversation(std::move(*pipe), topic);
}

bool Conversation::Execute(const std::string& command) {
  // The NULs mark where each part ends, so neither the topic nor the command may contain one.
  if (!pipe_.Write(AsBytes(topic_ + '\0' + command + '\0'))) return false;
  const ByteView reply = pipe_.ReadMessage();
  // An empty or longer reply counts as refused, just as a 0 does.
  return reply.size() == 1 && reply[0] == 1;
}

std::optional<ConversationHost> ConversationHost::Offer(const std::string& service) {
  auto server = PipeServer::Listen(PipeName(service));
  if (!server) return std::nullopt;
  return ConversationHost(std::move(*server));
}

// Returns whether a client was answered, not whether its command was done; that goes only into the
// reply byte.
bool ConversationHost::AnswerNext(Milliseconds timeout, const Handler& handler) {
  auto pipe = server_.AwaitClient(timeout) ? server_.Accept(timeout) : std::nullopt;
  if (!pipe) return false;
  std::string_view request = AsText(pipe->ReadMessage());
  // TakeUntil moves request past the topic, so the second call yields the command. The order of
  // the two calls matters.
  const std::string_view topic = TakeUntil(request, '\0');
  const bool done = handler(topic, TakeUntil(request, '\0'));
  pipe->Write(Bytes{done});
  pipe->Disconnect();
  return true;
}

}  // namespace kestrune::platform
