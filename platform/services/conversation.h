// Conversations: one program has another carry out a command. Each terminal of a home has its own,
// so that two administrators never reach each other's programs.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/system/pipe.h"

namespace kestrune::platform {

// The side that asks. It is good for one command.
class Conversation {
 public:
  // Nothing when nobody offers the service just now.
  static std::optional<Conversation> Connect(const std::string& service, const std::string& topic,
                                             Milliseconds timeout);
  // Whether the other side carried the command out.
  bool Execute(const std::string& command);

 private:
  Conversation(Pipe pipe, std::string topic) : pipe_(std::move(pipe)), topic_(std::move(topic)) {}

  Pipe pipe_;
  std::string topic_;
};

// The side that answers.
class ConversationHost {
 public:
  // Answers whether it carried the command out.
  using Handler = std::function<bool(std::string_view topic, std::string_view command)>;

  // Nothing when the service is taken, or the home cannot be used.
  static std::optional<ConversationHost> Offer(const std::string& service);
  // Holds one conversation. False when nobody comes within the time.
  bool AnswerNext(Milliseconds timeout, const Handler& handler);

 private:
  explicit ConversationHost(PipeServer server) : server_(std::move(server)) {}

  PipeServer server_;
};

}  // namespace kestrune::platform
