#include "gateway/server/request_worker.h"

#include <cstdio>

#include "gateway/pages/standard_objects.h"
#include "platform/system/ascii.h"

namespace kestrune::gateway {

void RequestWorker::Run() {
  CountStatistic(Statistic::REQUESTS);
  if (const auto error = TryFrame([this] { HandleRequest(); })) {
    TryFrame([&] { SendError(*error); });
  }
  context_.Disconnect();
}

void RequestWorker::HandleRequest() {
  const Request request = ParseRequest(context_.ReadMessage(), configuration_.options);
  if (request.standard_object.empty() && !request.remote_address.empty()) {
    return sessions_.Serve(context_, request, configuration_);
  }
  context_.CheckAccess("");  // Nothing here is guarded, but every reply begins so.
  PageWriter page(context_);
  if (!request.standard_object.empty()) return FollowImageMap(request, page);
  page.SendPlainText("No remote_addr was found.\n");
}

// The NUL stands for the access check if that is still to come, and else marks where the reply
// broke off.
void RequestWorker::SendError(const GatewayError& error) {
  const std::string description = ReportError(error);
  context_.WriteNul();
  context_.Flush();
  PageWriter(context_).SendPlainText("ERROR: " + description + "\n\n");
}

std::string ReportError(const GatewayError& error) {
  // Room for the four numbers and the whole text, so that the words of a failure are never cut.
  char description[GatewayError::MAX_TEXT_SIZE + 64];
  std::snprintf(description, sizeof description, "(%d:%d:%d:%d) %s\n", static_cast<int>(error.code),
                error.value, static_cast<int>(error.site.source), error.site.line,
                error.text.c_str());
  CountStatistic(Statistic::ERRORS);
  // The log itself may be what has failed.
  TryFrame([&] { WriteLogRecord(LogType::ERROR, "ERROR", "", "", Trim(description)); });
  return description;
}

}  // namespace kestrune::gateway
