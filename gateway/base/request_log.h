// The request log: a line for each event, in six quoted fields.
//
//   "user", "12/26/26 09:30:00", "infobase", "type", "action", "detail" CR LF
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "gateway/base/configuration.h"

namespace kestrune::gateway {

// Before any thread starts, and after all have ended. Without a file in `options` there is no log.
void OpenRequestLog(const LogOptions& options);
void CloseRequestLog();

// Does nothing unless records of this type are wanted. Raises an error when it cannot write.
void WriteLogRecord(LogType type, std::string_view user, std::string_view infobase,
                    std::string_view action, std::string_view detail);

// Renames the log to eight digits and ".log", and starts an empty one.
void CycleRequestLog();

// A local time as the log shows it.
std::string DateAndTime(std::time_t time);

}  // namespace kestrune::gateway
