// The gateway's own pictures, under "stdobject". Some are image maps: a click on one comes back
// with its coordinates as the command.
#pragma once

#include "gateway/base/request.h"
#include "gateway/pages/page_writer.h"

namespace kestrune::gateway {

// Sends the picture, which is converted on first use and kept until the gateway ends.
void ServeStandardObject(const Request& request, PageWriter& page);

// Redirects a click to the page of the button that was hit. Without a click, sends the picture.
void FollowImageMap(const Request& request, PageWriter& page);

}  // namespace kestrune::gateway
