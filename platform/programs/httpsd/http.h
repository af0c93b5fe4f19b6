#pragma once

#include <string>

#include "platform/programs/httpsd/network_address.h"

namespace kestrune::httpsd {

enum class Status {
  OK = 200,
  FOUND = 302,
  BAD_REQUEST = 400,
  REQUEST_TIMEOUT = 408,
  FORBIDDEN = 403,
  NOT_FOUND = 404,
  METHOD_NOT_ALLOWED = 405,
  CONTENT_TOO_LARGE = 413,
  URI_TOO_LONG = 414,
  INTERNAL_ERROR = 500,
  UNAVAILABLE = 503,
};

struct Request {
  std::string method;
  std::string target;  // The path and the query, as they were sent.
  std::string host;
  NetworkAddress peer;
  std::string body;  // Of a long one, only enough to show that it is too long.
};

struct Response {
  Status status = Status::OK;
  std::string body = {};
  std::string content_type = "text/plain";
  std::string location = {};
};

}  // namespace kestrune::httpsd
