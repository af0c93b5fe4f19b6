// One connection of the web server: a request, an access check and a reply. The exchange is
// described in docs/gateway-protocol.md.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/system/bytes.h"
#include "platform/system/pipe.h"

namespace kestrune::gateway {

constexpr std::string_view PIPE_NAME = R"(\\.\pipe\kestrune.wgx)";

class RequestContext {
 public:
  static constexpr size_t BUFFER_SIZE = 10240;
  // How long the web server may leave the gateway waiting.
  static constexpr platform::Milliseconds TIMEOUT{5000};

  // Waits for the web server. False when that fails, and at once when `server` was stopped.
  bool Connect(platform::PipeServer& server);
  // Sends the rest of the reply first.
  void Disconnect();

  // A message that is too long, or breaks off, is cut. The text lies in the buffer of the reply: it
  // lasts until the next read or write.
  std::string_view ReadMessage();

  // Asks the web server whether the access list at `path` admits the visitor. Every reply begins
  // with this exchange; `path` is empty when there is no list.
  bool CheckAccess(std::string_view path);

  // A reply that cannot be sent is dropped silently.
  void WriteText(std::string_view text) {
    while (text.size() >= BUFFER_SIZE - used_) text = FillAndFlush(text);
    used_ += text.copy(buffer_.data() + used_, text.size());
  }
  void WriteBytes(ByteView bytes) { WriteText(AsText(bytes)); }
  void WriteNul() { WriteText({"\0", 1}); }
  void Flush();

 private:
  // Answers what did not fit.
  std::string_view FillAndFlush(std::string_view text);
  size_t Read(char* target, size_t size);

  std::optional<platform::Pipe> pipe_;
  std::array<char, BUFFER_SIZE> buffer_;
  size_t used_ = 0;
};

}  // namespace kestrune::gateway
