// The web server's side of the gateway's pipe: one connection for each request.
//
//   to the gateway     | u32 length | name=value NUL ... | NUL | form body |
//   from the gateway   | the path of an access list, or nothing | NUL |
//   to the gateway     | u32 4 | u32 verdict |
//   from the gateway   header lines, an empty line and the body, until it disconnects
#pragma once

#include <cstddef>

#include "platform/programs/httpsd/access_list.h"
#include "platform/programs/httpsd/http.h"

namespace kestrune::httpsd {

constexpr size_t MAX_PIPE_REQUEST_SIZE = 10239;

// Answers a request of any kind; those under /kbx/ by asking the gateway.
Response Answer(const Request& request, AccessListCache& access_lists);

}  // namespace kestrune::httpsd
