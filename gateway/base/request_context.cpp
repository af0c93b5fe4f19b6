#include "gateway/base/request_context.h"

#include <algorithm>
#include <utility>

namespace kestrune::gateway {
namespace {

constexpr uint32_t LENGTH_BITS = 0x7FFFFFFF;
constexpr size_t MAX_MESSAGE_SIZE = RequestContext::BUFFER_SIZE - 1;

}  // namespace

bool RequestContext::Connect(platform::PipeServer& server) {
  pipe_ = server.Accept(TIMEOUT);
  return pipe_.has_value();
}

void RequestContext::Disconnect() {
  if (!pipe_) return;
  Flush();
  pipe_->Disconnect();
  pipe_.reset();
}

size_t RequestContext::Read(char* target, size_t size) {
  const ByteSpan wanted(reinterpret_cast<uint8_t*>(target), size);
  size_t done = 0;
  while (done < size) {
    const size_t count = pipe_->Read(wanted.subspan(done));
    if (count == 0) break;
    done += count;
  }
  return done;
}

// The length word comes with the data in one pipe message. A message too short for the word is
// empty, and data beyond the length is dropped, so neither waits for another message. The rest of a
// longer length may follow in further messages.
std::string_view RequestContext::ReadMessage() {
  const ByteView first = pipe_->ReadMessage();
  if (first.size() < sizeof(uint32_t)) return {};
  const size_t length = LoadU32(first, 0) & LENGTH_BITS;
  const ByteView data = first.subspan(sizeof(uint32_t));
  size_t size = std::min({length, data.size(), MAX_MESSAGE_SIZE});
  std::copy_n(data.begin(), size, buffer_.begin());
  size_t taken = data.size();
  if (taken < length && size < MAX_MESSAGE_SIZE) {
    const size_t count = Read(buffer_.data() + size, std::min(length, MAX_MESSAGE_SIZE) - size);
    size += count;
    taken += count;
  }
  // What is cut off must not be taken for the next message: a form could grant its own access.
  for (size_t left = length - std::min(taken, length); size == MAX_MESSAGE_SIZE && left > 0;) {
    char surplus[1024];
    const size_t count = Read(surplus, std::min(left, sizeof surplus));
    if (count == 0) break;
    left -= count;
  }
  return {buffer_.data(), size};
}

bool RequestContext::CheckAccess(std::string_view path) {
  WriteText(path);
  WriteNul();
  Flush();
  const std::string_view answer = ReadMessage();
  return answer.size() >= sizeof(uint32_t) && LoadU32(AsBytes(answer), 0) != 0;
}

void RequestContext::Flush() { pipe_->Write(AsBytes({buffer_.data(), std::exchange(used_, 0)})); }

std::string_view RequestContext::FillAndFlush(std::string_view text) {
  const size_t count = text.copy(buffer_.data() + used_, BUFFER_SIZE - used_);
  used_ += count;
  Flush();
  return text.substr(count);
}

}  // namespace kestrune::gateway
