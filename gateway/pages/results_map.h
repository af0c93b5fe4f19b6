// The results map draws a query as a tree, with the number of records that each part of it found:
//
//   faith - 231 --+
//                 +- and - 8
//   hope - 121 ---+
#pragma once

#include "gateway/pages/page.h"
#include "gateway/pages/query_view.h"

namespace kestrune::gateway {

// Answers with the map as a GIF image of the configured size. What does not fit is cut off.
void DrawResultsMap(const DocumentView& view, Page& page);

}  // namespace kestrune::gateway
