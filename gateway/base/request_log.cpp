#include "gateway/base/request_log.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "gateway/base/gateway_error.h"
#include "gateway/base/gateway_file.h"
#include "platform/system/ascii.h"
#include "platform/system/clock.h"

namespace kestrune::gateway {
namespace {

constexpr Site RENAMING = {Source::FILE_ACCESS, 215};
constexpr Site REOPENING = {Source::FILE_REOPEN, 0};

constexpr std::string_view TYPE_TEXTS[] = {"",       "Query",     "DOC",    "TOC",
                                           "Object", "StdObject", "System", "Error"};

// A quote is doubled and a control character becomes a blank, so that no text can end its field
// or its line.
std::string Field(std::string_view text, size_t max_size) {
  std::string field = "\"";
  for (const char c : text.substr(0, max_size)) {
    if (c == '"') field += c;
    field += IsAsciiControl(c) ? ' ' : c;
  }
  return field + '"';
}

class RequestLog {
 public:
  explicit RequestLog(const LogOptions& options) : options_(options) {
    file_.OpenOrRaise(*options_.file, OpenFlags());
  }

  bool Wants(LogType type) const { return options_.types.contains(type); }

  void Write(std::string_view line) {
    const std::lock_guard lock(mutex_);
    if (!file_.IsOpen()) Reopen();
    file_.Write(line);
  }

  // The file stays open until it has its new name, so that a failure costs no record.
  void Cycle() {
    const std::lock_guard lock(mutex_);
    const std::string& name = *options_.file;
    if (platform::FileExists(name)) {
      std::error_code error;
      std::filesystem::rename(
          name, GatewayFile::FillUniqueName(GatewayFile::MergePath(name, "????????.log")), error);
      if (error) Raise(ErrorCode::FILE_OPERATION, error.value(), RENAMING, error.message());
    }
    Reopen();
  }

 private:
  uint16_t OpenFlags() const {
    return GatewayFile::READ_WRITE | GatewayFile::SHARE | GatewayFile::APPEND |
           (platform::FileExists(*options_.file) ? 0 : GatewayFile::CREATE_EMPTY);
  }

  void Reopen() {
    if (!file_.Open(*options_.file, OpenFlags())) {
      RaiseSystemError(ErrorCode::FILE_REOPEN, REOPENING);
    }
  }

  const LogOptions options_;
  std::mutex mutex_;
  GatewayFile file_;
};

std::unique_ptr<RequestLog> request_log;

}  // namespace

void OpenRequestLog(const LogOptions& options) {
  request_log = options.file ? std::make_unique<RequestLog>(options) : nullptr;
}

void CloseRequestLog() { request_log.reset(); }

void WriteLogRecord(LogType type, std::string_view user, std::string_view infobase,
                    std::string_view action, std::string_view detail) {
  if (!request_log || !request_log->Wants(type)) return;
  request_log->Write(Field(user, 36) + ", " + Field(DateAndTime(platform::Now()), 20) + ", " +
                     Field(infobase, 20) + ", " + Field(TYPE_TEXTS[static_cast<int>(type)], 10) +
                     ", " + Field(action, 10) + ", " + Field(detail, 256) + "\r\n");
}

void CycleRequestLog() {
  if (request_log) request_log->Cycle();
}

std::string DateAndTime(std::time_t time) {
  const std::tm local = platform::LocalTime(time);
  char text[80];
  std::snprintf(text, sizeof text, "%2.2d/%2.2d/%2.2d %2.2d:%2.2d:%2.2d", local.tm_mon + 1,
                local.tm_mday, local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace kestrune::gateway
